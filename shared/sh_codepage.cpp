// UTF-8 to the ANSI code page through iconv (sh_codepage.h).
// SPDX-License-Identifier: Zlib
#include "sh_codepage.h"

#include <iconv.h>

#include <cerrno>

namespace sh {

namespace {

// Bytes to pass over for one bad character: the whole sequence its lead byte
// starts, but never a following byte that cannot belong to it.
size_t Utf8SkipLength(const char* in, size_t left) {
  const auto lead = static_cast<unsigned char>(in[0]);
  const size_t len = lead >= 0xC2 && lead <= 0xDF   ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 1;
  size_t skip = 1;
  while (skip < len && skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
  return skip;
}

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// The descriptor from UTF-8 to CP932, opened at its first use in each
// thread and kept: opening one takes a dozen allocations, and the demo
// converts three lines a frame.
iconv_t Descriptor() {
  struct Held {
    iconv_t cd = kNoDescriptor;
    ~Held() {
      if (cd != kNoDescriptor) iconv_close(cd);
    }
  };
  thread_local Held held;
  if (held.cd == kNoDescriptor) held.cd = iconv_open("CP932", "UTF-8");
  return held.cd;
}

// `text` in CP932 into `out`, whose room is reused.
void Convert(const std::string& text, std::string& out) {
  out.clear();
  const iconv_t cd = Descriptor();
  if (cd == kNoDescriptor) {
    out = text;
    return;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  char buf[256];
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  while (in_left > 0) {
    char* dst = buf;
    size_t dst_left = sizeof buf;
    const size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A character the target lacks, or a broken sequence: one '?' for it,
      // then go on after the offending input byte sequence.
      out.push_back('?');
      const size_t skip = Utf8SkipLength(in, in_left);
      in += skip;
      in_left -= skip;
    }
  }
}

}  // namespace

std::string ToAnsi(const std::string& utf8) {
  std::string out;
  Convert(utf8, out);
  return out;
}
void ToAnsi(const std::string& utf8, std::string& out) {
  Convert(utf8, out);
}

}  // namespace sh
