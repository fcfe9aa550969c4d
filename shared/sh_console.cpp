// Text made fit for a terminal (sh_console.h).
// SPDX-License-Identifier: Zlib
#include "sh_console.h"

namespace sh {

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
}  // namespace sh
