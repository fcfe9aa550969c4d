// Inside libzgdi: Shift-JIS (code page 932) text as the programs hand it to
// CreateFontA and TextOutA, turned into Unicode through iconv.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zgdi {

struct SjisChar {
  char32_t code;   // kInvalidSjis for bytes that are no character
  int32_t length;  // bytes taken, 1 or 2
};
constexpr char32_t kInvalidSjis = 0xFFFFFFFF;

// The character that starts at `text`; `remaining` > 0. A lead byte whose
// trail byte is missing or wrong takes one byte, so that the next character
// is read again from the byte after it.
SjisChar DecodeSjis(const uint8_t* text, size_t remaining);

// A face name holds at most 31 bytes there; a longer one is cut.
constexpr size_t kMaxFaceBytes = 31;

// A NUL-terminated face name in code page 932 as UTF-8, cut to
// kMaxFaceBytes (a character cut in half is left out); empty when the bytes
// are not valid code page 932.
std::string Cp932ToUtf8(const char* text);

}  // namespace zgdi
