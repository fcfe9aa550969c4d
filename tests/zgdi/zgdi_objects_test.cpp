// Handles of the text layer: device contexts, fonts and the stock font,
// what SelectObject hands back, and that no stale, foreign or made-up
// handle does anything.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <array>
#include <climits>

#include "zgdi_test_support.h"

namespace zgdi_test {
namespace {

// Each case breaks one argument: a null pixel or palette pointer, a zero or negative width or
// height, or a pitch smaller than the width (7 against 8); every one of them must give the 0
// handle.
TEST(ZgdiSurfaceDC, RefusesBadSurfaces) {
  std::vector<uint8_t> pixels(64 * 64), palette = TestPalette();
  struct Case {
    uint8_t* pixels;
    int32_t width, height, pitch;
    const uint8_t* palette;
  };
  const Case cases[] = {
      {nullptr, 8, 8, 8, palette.data()},        {pixels.data(), 8, 8, 8, nullptr},
      {pixels.data(), 0, 8, 8, palette.data()},  {pixels.data(), 8, 0, 8, palette.data()},
      {pixels.data(), -8, 8, 8, palette.data()}, {pixels.data(), 8, 8, 7, palette.data()},
      {pixels.data(), 8, -1, 8, palette.data()}};
  for (const Case& c : cases)
    EXPECT_EQ(ZgdiCreateSurfaceDC(c.pixels, c.width, c.height, c.pitch, c.palette), 0);
}

TEST(ZgdiSurfaceDC, DeletedOnceOnly) {
  std::vector<uint8_t> pixels(16 * 16), palette = TestPalette();
  std::intptr_t dc = ZgdiCreateSurfaceDC(pixels.data(), 16, 16, 16, palette.data());
  ASSERT_NE(dc, 0);
  // Only the first delete of a handle reports success; deleting it again, or deleting 0, gives 0.
  EXPECT_NE(ZgdiDeleteSurfaceDC(dc), 0);
  EXPECT_EQ(ZgdiDeleteSurfaceDC(dc), 0);
  EXPECT_EQ(ZgdiDeleteSurfaceDC(0), 0);
}

TEST(ZgdiSurfaceDC, ModesAndColoursReturnThePreviousValue) {
  Canvas canvas(8, 8);
  std::intptr_t dc = canvas.dc();
  EXPECT_EQ(SetBkMode(dc, 1), 2) << "a fresh context is opaque";
  EXPECT_EQ(SetBkMode(dc, 2), 1);
  // Mode 3 and then mode 0 are refused with 0 and leave the mode at 2, which the next set to 1
  // hands back.
  EXPECT_EQ(SetBkMode(dc, 3), 0) << "no such mode";
  EXPECT_EQ(SetBkMode(dc, 0), 0);
  EXPECT_EQ(SetBkMode(dc, 1), 2) << "a refused mode changes nothing";
  EXPECT_EQ(SetBkColor(dc, 0x123456), 0xFFFFFFu) << "a fresh context has a white background";
  EXPECT_EQ(SetBkColor(dc, 0), 0x123456u);
  EXPECT_EQ(SetTextColor(dc, 0xABCDEF), 0u) << "and black text";
  // The stored colour keeps only the low 24 bits: 0xFF000001 reads back as 1 on the next call.
  EXPECT_EQ(SetTextColor(dc, 0xFF000001), 0xABCDEFu);
  EXPECT_EQ(SetTextColor(dc, 0), 1u);
}

TEST(ZgdiSelectObject, ReturnsTheFontSelectedBefore) {
  Canvas canvas(120, 30);
  std::intptr_t dc = canvas.dc();
  std::intptr_t first = MakeFont(20, kFaceNames[2]);
  std::intptr_t second = MakeFont(14, kFaceNames[3]);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  ASSERT_NE(first, second);

  // The first select on a fresh context returns the context's stock font, kept here so it can be
  // selected again later.
  std::intptr_t stock = SelectObject(dc, first);
  EXPECT_NE(stock, 0) << "a fresh context holds a font of its own";
  EXPECT_NE(stock, first);
  EXPECT_EQ(SelectObject(dc, second), first);
  EXPECT_EQ(SelectObject(dc, stock), second);
  // Selecting the font that is already selected returns that same font.
  EXPECT_EQ(SelectObject(dc, stock), stock);

  // The stock font draws, cannot be deleted, and deleting it is no failure.
  EXPECT_NE(Draw(dc, 0, 0, "Ab"), 0);
  Canvas::Box box;
  EXPECT_TRUE(canvas.Changed(&box));
  // Deleting the stock font reports success, yet the two selects after it show the context still
  // hands back the same stock handle.
  EXPECT_NE(DeleteObject(stock), 0);
  EXPECT_EQ(SelectObject(dc, first), stock);
  EXPECT_EQ(SelectObject(dc, stock), first);

  // Every context starts with the same stock font.
  Canvas other(8, 8);
  // A second context's first select returns the first context's stock handle, so both share it.
  EXPECT_EQ(SelectObject(other.dc(), first), stock);
  EXPECT_EQ(SelectObject(other.dc(), stock), first);

  EXPECT_NE(DeleteObject(first), 0);
  EXPECT_NE(DeleteObject(second), 0);
  // Once deleted, a font is refused with 0 by DeleteObject and by SelectObject, and the refused
  // select leaves the stock font in place.
  EXPECT_EQ(DeleteObject(first), 0) << "deleted twice";
  EXPECT_EQ(SelectObject(dc, first), 0) << "a deleted font";
  EXPECT_EQ(SelectObject(dc, stock), stock) << "a refused select changes nothing";
}

TEST(ZgdiSelectObject, AFontDeletedWhileSelectedDrawsUntilReplaced) {
  Canvas canvas(200, 40), reference(200, 40);
  std::intptr_t font = MakeFont(24, kFaceNames[2], 700);
  // An identical font drawn on a reference canvas whose font stays alive, so equal pixels show the
  // deleted font still draws as before.
  std::intptr_t twin = MakeFont(24, kFaceNames[2], 700);
  std::intptr_t stock = SelectObject(canvas.dc(), font);
  std::intptr_t reference_stock = SelectObject(reference.dc(), twin);
  EXPECT_NE(DeleteObject(font), 0);
  EXPECT_NE(Draw(canvas.dc(), 2, 2, Sjis("サイズ")), 0);
  Draw(reference.dc(), 2, 2, Sjis("サイズ"));
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(canvas.at(x, y), reference.at(x, y));
  // Replacing it returns the deleted handle; after that it can no longer be selected.
  EXPECT_EQ(SelectObject(canvas.dc(), stock), font);
  EXPECT_EQ(SelectObject(canvas.dc(), font), 0);
  SelectObject(reference.dc(), reference_stock);
  DeleteObject(twin);
}

TEST(ZgdiHandles, StaleForeignAndMadeUpHandlesDoNothing) {
  Canvas canvas(64, 32);
  std::intptr_t font = MakeFont(16, kFaceNames[2]);
  std::intptr_t dead_font = MakeFont(16, kFaceNames[2]);
  DeleteObject(dead_font);
  // Filled with kScene so that any drawing through the dead context shows in the pixel check after
  // the loops.
  std::vector<uint8_t> pixels(16 * 16, kScene), palette = TestPalette();
  std::intptr_t dead_dc = ZgdiCreateSurfaceDC(pixels.data(), 16, 16, 16, palette.data());
  ZgdiDeleteSurfaceDC(dead_dc);

  // Small numbers, the extremes of intptr_t, a deleted context, a live font, and numbers one or
  // four away from real handles.
  const std::intptr_t not_dcs[] = {0,          -1,          1,         2,          3,
                                   dead_dc,    font,        dead_font, INTPTR_MAX, INTPTR_MIN,
                                   0x7FFFFFFF, dead_dc + 4, font + 1};
  for (std::intptr_t bad : not_dcs) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SetBkMode(bad, 1), 0);
    // The colour setters report a bad context with 0xFFFFFFFF, where the other calls give 0.
    EXPECT_EQ(SetBkColor(bad, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SetTextColor(bad, 0), 0xFFFFFFFFu);
    EXPECT_EQ(SelectObject(bad, font), 0);
    EXPECT_EQ(TextOutA(bad, 0, 0, "ABC", 3), 0);
    // Only the dead context and the live font reach ZgdiDeleteSurfaceDC; every other value is
    // passed as 0.
    EXPECT_EQ(ZgdiDeleteSurfaceDC(bad == dead_dc || bad == font ? bad : 0), 0);
  }
  const std::intptr_t not_fonts[] = {0,           -1,      1,        2,          dead_font,
                                     canvas.dc(), dead_dc, font + 1, INTPTR_MAX, INTPTR_MIN};
  for (std::intptr_t bad : not_fonts) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SelectObject(canvas.dc(), bad), 0);
    // The live context is left out here and tried once after the loop, where it must keep drawing.
    if (bad != canvas.dc()) {
      EXPECT_EQ(DeleteObject(bad), 0);
    }
  }
  EXPECT_EQ(DeleteObject(canvas.dc()), 0) << "a context is no font";
  EXPECT_NE(TextOutA(canvas.dc(), 0, 0, "A", 1), 0) << "the context still works";
  for (uint8_t p : pixels) ASSERT_EQ(p, kScene) << "the dead context drew";
  // Neither the refused calls nor the one real draw wrote outside the surface.
  EXPECT_TRUE(canvas.GuardsIntact());
  DeleteObject(font);
}

TEST(ZgdiHandles, ArePositive32BitNumbersAndNeverRepeatSoon) {
  std::vector<std::intptr_t> seen;
  for (int i = 0; i < 200; ++i) {
    std::intptr_t f = MakeFont(12, kFaceNames[2]);
    ASSERT_GT(f, 0);
    ASSERT_LE(f, INT32_MAX);
    // Each handle is checked against all earlier ones, although each was deleted before the next
    // was made, so 200 creations reuse no number.
    for (std::intptr_t s : seen) ASSERT_NE(s, f);
    seen.push_back(f);
    DeleteObject(f);
  }
}

TEST(ZgdiCreateFont, OddFaceNamesStillGiveAFont) {
  std::array<char, 40> unterminated;
  unterminated.fill('A');
  // The first five code page 932 bytes of the face name.
  const std::string cut_in_half = Sjis("ＭＳ Ｐゴシック").substr(0, 5);
  const char* faces[] = {nullptr,
                         "",
                         "No Such Face Anywhere",
                         unterminated.data(),
                         "\xFF\xFF\x81",
                         cut_in_half.c_str()};
  for (const char* face : faces) {
    std::intptr_t font = CreateFontA(18, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0, face);
    ASSERT_NE(font, 0);
    Canvas canvas(100, 30);
    std::intptr_t previous = SelectObject(canvas.dc(), font);
    EXPECT_EQ(previous != 0, true);
    Draw(canvas.dc(), 1, 1, Sjis("Aサ"));
    Canvas::Box box;
    ASSERT_TRUE(canvas.Changed(&box));
    // Whatever face was asked for, the drawn text spans exactly the 18 rows requested.
    EXPECT_EQ(box.y1 - box.y0, 18);
    SelectObject(canvas.dc(), previous);
    EXPECT_NE(DeleteObject(font), 0);
  }
}

}  // namespace
}  // namespace zgdi_test
