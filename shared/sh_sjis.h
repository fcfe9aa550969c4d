// Shift-JIS (code page 932) byte classes: which bytes start a two-byte
// character and which may follow one. The rule of the text layer's decoder
// (zgdi_sjis.cpp); header-only.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

namespace sh {

constexpr bool IsSjisLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool IsSjisTrailByte(uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

}  // namespace sh
