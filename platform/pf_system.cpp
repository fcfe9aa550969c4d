// Program folder, file search, reading and replacing files, console text,
// tick count, random generator, code page conversion. Used by every program, the binding
// and libzelv.so.
// SPDX-License-Identifier: Zlib
#include "pf_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "pf_sjis.h"
#include "sh_fd.h"

namespace pf {

using sh::Fd;
using sh::ThrowErrno;

std::string ProgramFolder() {
  // readlink gives no length up front: grow until the path fits.
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return ".";
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      break;
    }
    buf.resize(buf.size() * 2);
  }
  // An executable replaced while it runs reads as "/path/prog (deleted)"; the
  // folder part is still right.
  const size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : buf.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

namespace {

// Bytes in the UTF-8 character that starts at `s` (1 for a stray byte), so
// that '?' stands for one character of a Japanese name, not one byte.
size_t CharLength(const char* s) {
  const unsigned char lead = static_cast<unsigned char>(*s);
  size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  for (size_t i = 1; i < len; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

bool MatchFrom(const char* p, const char* s) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '?') {
      ++p;
      s += CharLength(s);
    } else if (*p && *p != '*' && *p == *s) {
      ++p;
      ++s;
    } else if (*p == '*') {
      star = p++;
      resume = s;
    } else if (star) {
      p = star + 1;
      resume += CharLength(resume);
      s = resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

}  // namespace

bool MatchPattern(const std::string& pattern, const std::string& name) {
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
  return MatchFrom(pattern.c_str(), name.c_str());
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  const std::string path = folder.empty() ? "." : folder;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  if (!dir) throw std::system_error(errno, std::generic_category(), folder);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (!entry) {
      if (errno != 0) throw std::system_error(errno, std::generic_category(), folder);
      break;
    }
    const std::string name = entry->d_name;
    if (!MatchPattern(pattern, name)) continue;
    // stat, not the entry's type: a link to an ordinary file counts as one.
    struct stat st {};
    if (stat(JoinPath(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

int OpenOrdinaryFile(const std::string& path) {
  // Without waiting: a FIFO would hold the program until some writer came,
  // and a terminal or device could feed it without end.
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) ThrowErrno(path);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  if (!S_ISREG(st.st_mode)) {
    throw std::system_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category(), path);
  }
  return fd.release();
}

std::vector<uint8_t> ReadFileStart(const std::string& path, size_t max_bytes) {
  Fd fd(OpenOrdinaryFile(path));
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  // Room for what the file holds now, not for the most a caller takes: a
  // file that grows meanwhile gets more as it comes.
  std::vector<uint8_t> bytes(std::min(max_bytes, static_cast<size_t>(st.st_size)));
  size_t done = 0;
  while (done < max_bytes) {
    if (done == bytes.size()) bytes.resize(std::min(max_bytes, std::max<size_t>(4096, 2 * done)));
    const ssize_t n = read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

namespace {

// Bytes in the well-formed UTF-8 character at `at`, 0 when the bytes there
// are not one (a stray continuation byte, a cut or overlong sequence, a
// surrogate, a code point past U+10FFFF).
size_t Utf8Length(const std::string& text, size_t at) {
  auto in = [&](size_t k, unsigned lo, unsigned hi) {
    if (k >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[k]);
    return c >= lo && c <= hi;
  };
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return in(at + 1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
    return in(at + 1, lo, hi) && in(at + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
    return in(at + 1, lo, hi) && in(at + 2, 0x80, 0xBF) && in(at + 3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string ConsoleText(const std::string& text, bool line_breaks) {
  static const char kHex[] = "0123456789abcdef";
  auto escape = [&](std::string& out, unsigned char c) {
    out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
  };
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (line_breaks && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      i += 2;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      escape(out, c);
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      const size_t length = Utf8Length(text, i);
      const bool c1 = c == 0xC2 && length == 2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      if (length == 0) {
        // A byte that is no character: some terminals take 0x9B alone for
        // the start of a control sequence.
        escape(out, c);
      } else if (c1) {
        // U+0080 to U+009F, the C1 controls, in UTF-8.
        escape(out, c);
        escape(out, static_cast<unsigned char>(text[i + 1]));
      } else {
        out.append(text, i, length);
      }
      i += length == 0 ? 1 : length;
      continue;
    }
    ++i;
  }
  return out;
}

uint32_t GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator(12345u);
  return generator;
}
}  // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  RandomizeWith(static_cast<uint32_t>(now ^ (now >> 32)));
}

void RandomizeWith(uint32_t seed) {
  Generator().seed(seed);
}

float Rnd() {
  // 24 random bits times 2^-24: exactly representable, and always below 1.
  return static_cast<float>(Generator()() >> 8) * (1.0f / 16777216.0f);
}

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

size_t Cp932SkipLength(const char* in, size_t left) {
  if (!IsSjisLeadByte(static_cast<uint8_t>(in[0])) || left < 2) return 1;
  return IsSjisTrailByte(static_cast<uint8_t>(in[1])) ? 2 : 1;
}

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// The iconv descriptor of one direction, opened at its first use in each
// thread and kept: opening one takes a dozen allocations, and the demo
// converts three lines a frame.
iconv_t Descriptor(bool from_utf8) {
  struct Held {
    iconv_t cd = kNoDescriptor;
    ~Held() {
      if (cd != kNoDescriptor) iconv_close(cd);
    }
  };
  thread_local Held to_ansi, from_ansi;
  Held& held = from_utf8 ? to_ansi : from_ansi;
  if (held.cd == kNoDescriptor) {
    held.cd = from_utf8 ? iconv_open("CP932", "UTF-8") : iconv_open("UTF-8", "CP932");
  }
  return held.cd;
}

// `text` converted into `out`, whose room is reused.
void Convert(bool from_utf8, const std::string& text, std::string& out) {
  out.clear();
  const iconv_t cd = Descriptor(from_utf8);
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
      const size_t skip = from_utf8 ? Utf8SkipLength(in, in_left) : Cp932SkipLength(in, in_left);
      in += skip;
      in_left -= skip;
    }
  }
}

}  // namespace

std::string ToAnsi(const std::string& utf8) {
  std::string out;
  Convert(true, utf8, out);
  return out;
}
void ToAnsi(const std::string& utf8, std::string& out) {
  Convert(true, utf8, out);
}
std::string FromAnsi(const std::string& cp932) {
  std::string out;
  Convert(false, cp932, out);
  return out;
}

}  // namespace pf
