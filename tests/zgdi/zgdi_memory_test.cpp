// The demo makes and frees a font and a context every frame: what a frame
// takes must come back, and the caches behind the handles stay bounded.
// Measured in heap bytes in use, so the result does not depend on timing
// (the sanitizer's own count of live bytes in a sanitizer build).
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdio>

#include "../support/heap_in_use.h"
#include "zgdi_test_support.h"

namespace zgdi_test {
namespace {

using test_support::HeapInUse;

// One frame of the overlay, as the demo draws it.
void OverlayFrame(std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette, int frame,
                  const std::string& help1, const std::string& help2) {
  std::intptr_t dc = ZgdiCreateSurfaceDC(pixels.data(), 640, 480, 640, palette.data());
  std::intptr_t font = MakeFont(20, kFaceNames[2]);
  std::intptr_t previous = SelectObject(dc, font);
  SetBkMode(dc, 2);
  SetBkColor(dc, 0);
  SetTextColor(dc, 0xFFFFFF);
  char fps[32];
  std::snprintf(fps, sizeof fps, "FPS: %5.1f", 50.0 + frame % 997 / 10.0);
  TextOutA(dc, 0, 0, fps, 10);
  SetBkMode(dc, 1);
  SetTextColor(dc, 0xFFFFFF);
  Draw(dc, 0, 20, help1);
  Draw(dc, 20, 40, help2);
  SelectObject(dc, previous);
  DeleteObject(font);
  ZgdiDeleteSurfaceDC(dc);
}

TEST(ZgdiMemory, StaysFlatOverManyOverlayFrames) {
  std::vector<uint8_t> pixels(640 * 480), palette = TestPalette();
  const std::string help1 = Sjis("Z－サイズ切り替え X－パレットアニメーション切り替え");
  const std::string help2 = Sjis("V－背景モード切り替え  Esc-終了");
  ASSERT_EQ(help1.size(), 51u);
  ASSERT_EQ(help2.size(), 31u);
  for (int frame = 0; frame < 300; ++frame) OverlayFrame(pixels, palette, frame, help1, help2);
  size_t before = HeapInUse();
  for (int frame = 0; frame < 20000; ++frame) OverlayFrame(pixels, palette, frame, help1, help2);
  size_t after = HeapInUse();
  EXPECT_LE(after, before + 16 * 1024) << "before " << before << " after " << after;
}

// Many sizes, faces and styles, more than the caches hold: the second round
// must find the heap no larger than the first left it.
TEST(ZgdiMemory, CachesAreBounded) {
  std::vector<uint8_t> pixels(320 * 200), palette = TestPalette();
  std::intptr_t dc = ZgdiCreateSurfaceDC(pixels.data(), 320, 200, 320, palette.data());
  const std::string text = Sjis("漢字かなカナ ABC xyz 123 ＡＢＣ");
  std::string many;
  for (uint32_t c = 0x889F; many.size() < 600; ++c)
    if ((c & 0xFF) >= 0x40 && (c & 0xFF) <= 0xFC && (c & 0xFF) != 0x7F) {
      many.push_back(static_cast<char>(c >> 8));
      many.push_back(static_cast<char>(c & 0xFF));
    }
  auto round = [&] {
    for (int size = 6; size < 70; ++size)
      for (int face = 0; face < 4; ++face) {
        std::intptr_t font = MakeFont(face % 2 ? -size : size, kFaceNames[face],
                                      size % 3 ? 400 : 700, size % 5 == 0);
        std::intptr_t previous = SelectObject(dc, font);
        Draw(dc, 0, 0, text);
        if (size % 16 == 0) Draw(dc, -3000, 20, many);
        SelectObject(dc, previous);
        DeleteObject(font);
      }
  };
  round();
  size_t first = HeapInUse();
  round();
  round();
  size_t third = HeapInUse();
  EXPECT_LE(third, first + first / 10) << "first " << first << " third " << third;
  ZgdiDeleteSurfaceDC(dc);
}

// Glyphs of a very large font take most of a megabyte each: the glyph
// cache holds them by bytes as well as by count.
TEST(ZgdiMemory, LargeGlyphsAreBoundedByBytes) {
  std::vector<uint8_t> pixels(64 * 64), palette = TestPalette();
  std::intptr_t dc = ZgdiCreateSurfaceDC(pixels.data(), 64, 64, 64, palette.data());
  std::intptr_t font = MakeFont(-800, kFaceNames[2]);
  std::intptr_t previous = SelectObject(dc, font);
  std::string kanji;
  for (uint32_t c = 0x889F; kanji.size() < 2 * 48; ++c) {
    kanji.push_back(static_cast<char>(c >> 8));
    kanji.push_back(static_cast<char>(c & 0xFF));
  }
  Draw(dc, -100, -100, "A");
  size_t before = HeapInUse();
  for (size_t i = 0; i < kanji.size(); i += 2) Draw(dc, -100, -100, kanji.substr(i, 2));
  size_t after = HeapInUse();
  EXPECT_LT(after, before + (8u << 20)) << "before " << before << " after " << after;
  SelectObject(dc, previous);
  DeleteObject(font);
  ZgdiDeleteSurfaceDC(dc);
}

}  // namespace
}  // namespace zgdi_test
