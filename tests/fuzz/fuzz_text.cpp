// Fuzz entry point for TextOutA and ZgdiDrawTextUtf8: any bytes as text, in
// any font the bytes ask for, at any pen position, on a small surface with
// guard bytes around it. Nothing may be written outside the surface, and nothing may crash.
// The layout of a case: height (2 bytes, signed), width, escapement (2),
// flags (1 italic, 2 underline, 4 strike-out, 8 opaque, 16 bold), face,
// x (2), y (2), then the text.
// SPDX-License-Identifier: Zlib
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zgdi_internal.h"

namespace {

constexpr int32_t kWidth = 64, kHeight = 48, kPitch = 80, kGuardRows = 4;
constexpr uint8_t kGuard = 0xA5;

int16_t Signed16(const uint8_t* p) {
  return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// Face names as the programs pass them, Shift-JIS, and two unknown ones.
const char* const kFaces[] = {"system",
                              "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e",
                              "terminal",
                              "no such face",
                              "",
                              "\x82\x6c\x82\x72 \x96\xbe\x92\xa9",
                              "DejaVu Serif",
                              "\xff\xfe"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHead = 11;
  if (size < kHead) return 0;
  static std::vector<uint8_t> palette = [] {
    std::vector<uint8_t> p(1024);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7);
    return p;
  }();
  std::vector<uint8_t> buffer(static_cast<size_t>(kPitch) * (kHeight + 2 * kGuardRows), kGuard);
  uint8_t* pixels = buffer.data() + kGuardRows * kPitch + 8;
  const uint8_t flags = data[5];
  const uint8_t face = data[6];
  const std::intptr_t dc = ZgdiCreateSurfaceDC(pixels, kWidth, kHeight, kPitch, palette.data());
  const std::intptr_t font =
      CreateFontA(Signed16(data), data[2], Signed16(data + 3), 0, flags & 16 ? 700 : 400, flags & 1,
                  flags & 2, flags & 4, face & 8 ? 128 : 0, 0, 0, 0, face >> 4,
                  kFaces[face % (sizeof kFaces / sizeof kFaces[0])]);
  SelectObject(dc, font);
  SetBkMode(dc, flags & 8 ? 2 : 1);
  SetTextColor(dc, 0xFFFFFF);
  TextOutA(dc, Signed16(data + 7), Signed16(data + 9), reinterpret_cast<const char*>(data + kHead),
           static_cast<int32_t>(size - kHead));
  ZgdiDeleteSurfaceDC(dc);
  DeleteObject(font);
  // The same bytes as UTF-8 (up to their first NUL), the graphics library's
  // way in, with the face as a UTF-8 name (null for the default).
  const std::string utf8(reinterpret_cast<const char*>(data + kHead), size - kHead);
  const int32_t text_size = 1 + (data[1] & 63);
  ZgdiDrawTextUtf8(pixels, kWidth, kHeight, kPitch, Signed16(data + 7), Signed16(data + 9),
                 utf8.c_str(), flags, face & 1 ? nullptr : "DejaVu Sans Mono", text_size);
  // Guard rows above and below, and the columns either side of each row.
  for (size_t i = 0; i < buffer.size(); ++i) {
    const std::ptrdiff_t at = static_cast<ptrdiff_t>(i) - (pixels - buffer.data());
    const bool inside = at >= 0 && at / kPitch < kHeight && at % kPitch < kWidth;
    if (!inside && buffer[i] != kGuard) std::abort();
  }
  return 0;
}
