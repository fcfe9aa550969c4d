// Shift-JIS decoding for the text layer: one table of every one- and
// two-byte sequence, filled once through iconv, so that drawing a string
// costs one look-up per character and no iconv call.
// SPDX-License-Identifier: Zlib
#include "zgdi_sjis.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace zgdi {
namespace {

// Shift-JIS (code page 932) byte classes: which bytes start a two-byte
// character and which may follow one.
constexpr bool IsSjisLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool IsSjisTrailByte(uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// iconv_t closed on every path.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// One character through iconv; kInvalidSjis unless exactly one code point
// comes out of exactly `length` bytes.
char32_t ConvertOne(Converter& conv, const uint8_t* bytes, size_t length) {
  char in[2];
  std::memcpy(in, bytes, length);
  char32_t out[2] = {};
  char* in_ptr = in;
  size_t in_left = length;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t out_left = sizeof out;
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(conv.cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1))
    return kInvalidSjis;
  if (in_left != 0 || out_left != sizeof out - sizeof(char32_t)) return kInvalidSjis;
  return out[0];
}

struct Tables {
  std::array<char32_t, 256> single{};
  // Indexed by (lead - 0x80) * 256 + trail, lead 0x81..0xFC.
  std::vector<char32_t> double_byte;
};

const Tables& DecodeTables() {
  static const std::unique_ptr<Tables> tables = [] {
    auto t = std::make_unique<Tables>();
    t->single.fill(kInvalidSjis);
    t->double_byte.assign(0x7D * 256, kInvalidSjis);
    Converter conv("UTF-32LE", "CP932");
    if (!conv.ok()) {
      // Without iconv's table ASCII still reads right.
      for (int b = 0; b < 0x80; ++b) t->single[b] = static_cast<char32_t>(b);
      return t;
    }
    for (int b = 0; b < 256; ++b) {
      if (IsSjisLeadByte(static_cast<uint8_t>(b))) continue;
      uint8_t byte = static_cast<uint8_t>(b);
      t->single[b] = ConvertOne(conv, &byte, 1);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsSjisLeadByte(static_cast<uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsSjisTrailByte(static_cast<uint8_t>(trail))) continue;
        uint8_t pair[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
        t->double_byte[(lead - 0x80) * 256 + trail] = ConvertOne(conv, pair, 2);
      }
    }
    return t;
  }();
  return *tables;
}

}  // namespace

SjisChar DecodeSjis(const uint8_t* text, size_t remaining) {
  const Tables& t = DecodeTables();
  uint8_t lead = text[0];
  if (!IsSjisLeadByte(lead)) return {t.single[lead], 1};
  if (remaining < 2 || !IsSjisTrailByte(text[1])) return {kInvalidSjis, 1};
  char32_t code = t.double_byte[(lead - 0x80) * 256 + text[1]];
  return {code, 2};
}

std::string Cp932ToUtf8(const char* text) {
  if (text == nullptr) return {};
  Converter conv("UTF-8", "CP932");
  if (!conv.ok()) return {};
  size_t in_left = strnlen(text, kMaxFaceBytes);
  std::string out(in_left * 3 + 4, '\0');
  char* in_ptr = const_cast<char*>(text);
  char* out_ptr = out.data();
  size_t out_left = out.size();
  if (iconv(conv.cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) &&
      errno != EINVAL)
    return {};
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace zgdi
