// TextOutA on 8-bit surfaces: palette indices, the opaque box, transparent
// mode, clipping at every edge, font height, width, weight and style, and
// text that is too long, too short or not Shift-JIS.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "zgdi_test_support.h"

namespace zgdi_test {
namespace {

constexpr uint32_t kRgbRed = 0x000000FF;  // 0x00BBGGRR
constexpr uint32_t kRgbBlue = 0x00FF0000;
constexpr uint32_t kRgbWhite = 0x00FFFFFF;

// A canvas with a font selected: blue text on a red box unless a test
// says otherwise. Deletes its font at the end.
struct Scene {
  Canvas canvas;
  std::intptr_t font;
  std::intptr_t previous;

  Scene(int32_t width, int32_t height, std::intptr_t font_handle)
      : canvas(width, height), font(font_handle) {
    previous = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), 2);
    SetBkColor(canvas.dc(), kRgbRed);
    SetTextColor(canvas.dc(), kRgbBlue);
  }
  ~Scene() {
    SelectObject(canvas.dc(), previous);
    DeleteObject(font);
  }
};

const std::string kGothic = kFaceNames[2];
const std::string kMincho = kFaceNames[3];

// The opaque box of a text: where it lands on an ample canvas.
Canvas::Box OpaqueBox(std::intptr_t font, const std::string& bytes) {
  Canvas canvas(1200, 300);
  std::intptr_t previous = SelectObject(canvas.dc(), font);
  SetBkMode(canvas.dc(), 2);
  SetBkColor(canvas.dc(), kRgbRed);
  Draw(canvas.dc(), 10, 10, bytes);
  SelectObject(canvas.dc(), previous);
  Canvas::Box box{0, 0, 0, 0};
  canvas.Changed(&box);
  return box;
}

TEST(ZgdiTextOut, OpaqueBoxIsExactlyTheCellInBackgroundAndTextColours) {
  struct Case {
    int32_t height;
    std::string face;
  };
  for (const Case& c : {Case{12, kGothic}, Case{20, kGothic}, Case{33, kGothic}, Case{20, kMincho},
                        Case{17, kFaceNames[0]}}) {
    SCOPED_TRACE(c.face + " " + std::to_string(c.height));
    Scene scene(400, 80, MakeFont(c.height, c.face));
    ASSERT_NE(scene.font, 0);
    EXPECT_NE(Draw(scene.canvas.dc(), 5, 7, Sjis("Ag－サ")), 0);
    Canvas::Box box;
    ASSERT_TRUE(scene.canvas.Changed(&box));
    EXPECT_EQ(box.x0, 5);
    EXPECT_EQ(box.y0, 7);
    EXPECT_EQ(box.y1 - box.y0, c.height) << "a positive height is the cell height";
    EXPECT_GT(box.x1 - box.x0, c.height);
    int32_t ink = 0;
    for (int32_t y = box.y0; y < box.y1; ++y)
      for (int32_t x = box.x0; x < box.x1; ++x) {
        uint8_t v = scene.canvas.at(x, y);
        ASSERT_TRUE(v == kRed || v == kBlue) << int(v) << " at " << x << "," << y;
        ink += v == kBlue;
      }
    EXPECT_GT(ink, 10);
    EXPECT_TRUE(scene.canvas.GuardsIntact());
  }
}

TEST(ZgdiTextOut, ColoursBecomeTheNearestPaletteEntry) {
  struct Case {
    uint32_t rgb;
    uint8_t index;
  };
  const Case cases[] = {
      {kRgbWhite, kWhite},  {0x00000000, kBlack},     {kRgbRed, kRed},  // kRedTwin ties, higher
      {kRgbBlue, kBlue},    {0x0005BE0A, kNearGreen}, {0x00F0F0F0, kWhite},
      {0xFF000000, kBlack},  // the top byte carries no colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    Scene scene(100, 40, MakeFont(20, kGothic));
    SetBkMode(scene.canvas.dc(), 1);
    SetTextColor(scene.canvas.dc(), c.rgb);
    Draw(scene.canvas.dc(), 2, 2, "H#");
    EXPECT_GT(scene.canvas.Count(c.index), 10);
    EXPECT_EQ(scene.canvas.Count(c.index) + scene.canvas.Count(kScene), 100 * 40);

    SetBkMode(scene.canvas.dc(), 2);
    SetBkColor(scene.canvas.dc(), c.rgb);
    SetTextColor(scene.canvas.dc(), 0x00FF00FF);
    scene.canvas.Fill(kScene);
    Draw(scene.canvas.dc(), 2, 2, "H#");
    EXPECT_GT(scene.canvas.Count(c.index), 50) << "background";
  }
}

TEST(ZgdiTextOut, PaletteIsReadAtEachCall) {
  Scene scene(100, 40, MakeFont(20, kGothic));
  SetBkMode(scene.canvas.dc(), 1);
  SetTextColor(scene.canvas.dc(), kRgbWhite);
  Draw(scene.canvas.dc(), 2, 2, "W");
  int32_t ink = scene.canvas.Count(kWhite);
  ASSERT_GT(ink, 10);
  // Entry 30 turns white and the old white entry black: white text now
  // lands on 30.
  auto& pal = scene.canvas.palette();
  std::memset(&pal[30 * 4], 255, 3);
  std::memset(&pal[kWhite * 4], 0, 3);
  scene.canvas.Fill(kScene);
  Draw(scene.canvas.dc(), 2, 2, "W");
  EXPECT_EQ(scene.canvas.Count(30), ink);
  EXPECT_EQ(scene.canvas.Count(kWhite), 0);
}

TEST(ZgdiTextOut, TransparentModeLeavesTheSceneAndInksTheSamePixels) {
  const std::string text = Sjis("Z－サイズ切り替え");
  Scene opaque(300, 40, MakeFont(20, kGothic));
  Scene clear(300, 40, MakeFont(20, kGothic));
  SetBkMode(clear.canvas.dc(), 1);
  Draw(opaque.canvas.dc(), 3, 4, text);
  Draw(clear.canvas.dc(), 3, 4, text);
  int32_t ink = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 300; ++x) {
      uint8_t o = opaque.canvas.at(x, y), t = clear.canvas.at(x, y);
      if (o == kBlue) {
        EXPECT_EQ(t, kBlue);
        ++ink;
      } else {
        EXPECT_EQ(t, kScene) << x << "," << y;
      }
    }
  EXPECT_GT(ink, 100);
}

// A text clipped at the surface's edges shows exactly the part of it that
// an ample surface shows at the same offset, and writes nothing outside.
TEST(ZgdiTextOut, ClipsAtEveryEdge) {
  const std::string text = Sjis("Ag－サイズ");
  constexpr int32_t kRefX = 300, kRefY = 100;
  Scene reference(800, 300, MakeFont(20, kGothic));
  Draw(reference.canvas.dc(), kRefX, kRefY, text);

  struct Case {
    int32_t x, y;
  };
  const Case cases[] = {{-7, -5},     {-60, 3},         {30, 10},           {20, -15},
                        {35, -3},     {39, 15},         {40, 16},           {-200, -200},
                        {10, 200},    {-90, 0},         {INT_MIN, 0},       {INT_MAX - 3, 0},
                        {0, INT_MAX}, {0, INT_MIN + 5}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Scene small(40, 16, MakeFont(20, kGothic));
    EXPECT_NE(Draw(small.canvas.dc(), c.x, c.y, text), 0);
    EXPECT_TRUE(small.canvas.GuardsIntact());
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        int64_t rx = int64_t{kRefX} + x - c.x, ry = int64_t{kRefY} + y - c.y;
        uint8_t want = kScene;
        if (rx >= 0 && rx < 800 && ry >= 0 && ry < 300)
          want = reference.canvas.at(static_cast<int32_t>(rx), static_cast<int32_t>(ry));
        ASSERT_EQ(small.canvas.at(x, y), want) << x << "," << y;
      }
  }
}

TEST(ZgdiTextOut, PositiveHeightIsTheCellNegativeTheCharacter) {
  for (int32_t h : {12, 20, 40, 64}) {
    SCOPED_TRACE(h);
    std::intptr_t cell = MakeFont(h, kGothic);
    std::intptr_t em = MakeFont(-h, kGothic);
    Canvas::Box cell_box = OpaqueBox(cell, "H");
    Canvas::Box em_box = OpaqueBox(em, "H");
    EXPECT_EQ(cell_box.y1 - cell_box.y0, h);
    // The cell holds the character and the space above and below it.
    EXPECT_GT(em_box.y1 - em_box.y0, h);
    DeleteObject(cell);
    DeleteObject(em);
  }
  // So the same letter is larger in the font asked for by its character
  // (at a size where hinting cannot round the difference away).
  Scene a(200, 100, MakeFont(64, kGothic)), b(200, 100, MakeFont(-64, kGothic));
  SetBkMode(a.canvas.dc(), 1);
  SetBkMode(b.canvas.dc(), 1);
  Draw(a.canvas.dc(), 0, 0, "H");
  Draw(b.canvas.dc(), 0, 0, "H");
  Canvas::Box ink_a, ink_b;
  ASSERT_TRUE(a.canvas.Changed(&ink_a));
  ASSERT_TRUE(b.canvas.Changed(&ink_b));
  EXPECT_GT(ink_b.y1 - ink_b.y0, ink_a.y1 - ink_a.y0);

  std::intptr_t fallback = MakeFont(0, kGothic);
  Canvas::Box box = OpaqueBox(fallback, "H");
  EXPECT_GT(box.y1 - box.y0, 8) << "height 0 gives a readable default";
  DeleteObject(fallback);
}

TEST(ZgdiTextOut, WidthScalesTheCharacters) {
  std::intptr_t narrow = MakeFont(20, kGothic, 400, false, false, false, 5);
  std::intptr_t normal = MakeFont(20, kGothic);
  std::intptr_t wide = MakeFont(20, kGothic, 400, false, false, false, 20);
  Canvas::Box n = OpaqueBox(narrow, "HHHH"), d = OpaqueBox(normal, "HHHH"),
              w = OpaqueBox(wide, "HHHH");
  EXPECT_LT(n.x1 - n.x0, d.x1 - d.x0);
  EXPECT_GT(w.x1 - w.x0, d.x1 - d.x0);
  EXPECT_EQ(n.y1 - n.y0, 20);
  EXPECT_EQ(w.y1 - w.y0, 20);
  for (std::intptr_t f : {narrow, normal, wide}) DeleteObject(f);
}

// Ink of a text drawn in transparent mode on its own canvas.
struct Inked {
  Canvas canvas{300, 60};
  Inked(std::intptr_t font, const std::string& bytes, int32_t x = 4, int32_t y = 4) {
    std::intptr_t previous = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), 1);
    SetTextColor(canvas.dc(), kRgbBlue);
    Draw(canvas.dc(), x, y, bytes);
    SelectObject(canvas.dc(), previous);
    DeleteObject(font);
  }
  // Rows in which every pixel from x0 to x1 is ink.
  std::vector<int32_t> FullRows(int32_t x0, int32_t x1) const {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < canvas.height(); ++y) {
      bool full = true;
      for (int32_t x = x0; x < x1 && full; ++x) full = canvas.at(x, y) == kBlue;
      if (full) rows.push_back(y);
    }
    return rows;
  }
  // Mean ink column of rows [y0, y1).
  double MeanX(int32_t y0, int32_t y1) const {
    double sum = 0;
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < canvas.width(); ++x)
        if (canvas.at(x, y) == kBlue) {
          sum += x;
          ++n;
        }
    return n ? sum / n : 0;
  }
};

TEST(ZgdiTextOut, WeightItalicUnderlineAndStrikeOutShow) {
  const std::string text = Sjis("IHサ");
  Inked regular(MakeFont(24, kGothic), text);
  Inked bold(MakeFont(24, kGothic, 700), text);
  Inked italic(MakeFont(24, kGothic, 400, true), text);
  Inked underline(MakeFont(24, kGothic, 400, false, true), text);
  Inked strike(MakeFont(24, kGothic, 400, false, false, true), text);

  EXPECT_GT(bold.canvas.Count(kBlue), regular.canvas.Count(kBlue) * 5 / 4);
  // A slanted letter leans right: its top half sits further right than its
  // bottom half, by more than upright letters do.
  double lean_regular = regular.MeanX(4, 16) - regular.MeanX(16, 24);
  double lean_italic = italic.MeanX(4, 16) - italic.MeanX(16, 24);
  EXPECT_GT(lean_italic, lean_regular + 1.0);

  std::intptr_t plain = MakeFont(24, kGothic);
  Canvas::Box box = OpaqueBox(plain, text);
  DeleteObject(plain);
  int32_t x0 = 4, x1 = 4 + (box.x1 - box.x0);
  EXPECT_TRUE(regular.FullRows(x0, x1).empty());
  std::vector<int32_t> under = underline.FullRows(x0, x1);
  std::vector<int32_t> through = strike.FullRows(x0, x1);
  ASSERT_FALSE(under.empty());
  ASSERT_FALSE(through.empty());
  // Under the letters but inside the cell, and through the letters' middle.
  EXPECT_GT(under.front(), 4 + 24 / 2);
  EXPECT_LT(under.back(), 4 + 24);
  EXPECT_GT(through.front(), 4 + 24 / 4);
  EXPECT_LT(through.back(), 4 + 24 * 3 / 4);
}

TEST(ZgdiTextOut, FacesOfTheDemoDrawJapanese) {
  for (const char* face : kFaceNames) {
    SCOPED_TRACE(face);
    Inked sa(MakeFont(20, face), Sjis("サ"));
    Inked i(MakeFont(20, face), Sjis("イ"));
    int32_t differ = 0;
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 300; ++x) differ += sa.canvas.at(x, y) != i.canvas.at(x, y);
    // The same box for both would mean the face has no such characters.
    EXPECT_GT(sa.canvas.Count(kBlue), 10);
    EXPECT_GT(differ, 10);
  }
}

TEST(ZgdiTextOut, SystemIsBoldAndTerminalIsFixedPitch) {
  Inked system_regular(MakeFont(20, "System", 400), "Hello");
  Inked system_bold(MakeFont(20, "System", 700), "Hello");
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 300; ++x)
      ASSERT_EQ(system_regular.canvas.at(x, y), system_bold.canvas.at(x, y));

  std::intptr_t terminal = MakeFont(20, "Terminal");
  Canvas::Box thin = OpaqueBox(terminal, "iiii"), broad = OpaqueBox(terminal, "WWWW");
  EXPECT_EQ(thin.x1 - thin.x0, broad.x1 - broad.x0);
  DeleteObject(terminal);
}

// The original platform's face names draw as their stand-ins do (through
// our fontconfig file), and not as a sibling face would.
TEST(ZgdiTextOut, OriginalFaceNamesDrawAsTheirStandIns) {
  const struct {
    const char* face;
    const char* stand_in;
    const char* sibling;
  } cases[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic", "IPAGothic"},  {"ＭＳ Ｐ明朝", "IPAPMincho", "IPAPGothic"},
      {"ＭＳ ゴシック", "IPAGothic", "IPAPGothic"},    {"ＭＳ 明朝", "IPAMincho", "IPAPMincho"},
      {"terminal", "DejaVu Sans Mono", "DejaVu Sans"},
  };
  const std::string text = Sjis("Hello サイ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    Inked original(MakeFont(20, c.face), text), stand_in(MakeFont(20, c.stand_in), text),
        sibling(MakeFont(20, c.sibling), text);
    int32_t unlike_stand_in = 0, differ = 0;
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 300; ++x) {
        unlike_stand_in += original.canvas.at(x, y) != stand_in.canvas.at(x, y);
        differ += original.canvas.at(x, y) != sibling.canvas.at(x, y);
      }
    EXPECT_EQ(unlike_stand_in, 0);
    EXPECT_GT(differ, 10);
  }
}

TEST(ZgdiTextOut, CountStopsAtTheTextsEnd) {
  const char with_nul[] = "AB\0CD";
  struct Case {
    const char* text;
    int32_t count;
    std::string same_as;
  };
  const std::string sa = Sjis("サ");
  const Case cases[] = {
      {with_nul, 5, "AB"},   {with_nul, 1000000, "AB"},        {"AB", 1, "A"},
      {"AB", INT_MAX, "AB"}, {sa.c_str(), 1, sa.substr(0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.same_as);
    Scene a(200, 40, MakeFont(20, kGothic)), b(200, 40, MakeFont(20, kGothic));
    EXPECT_NE(TextOutA(a.canvas.dc(), 3, 3, c.text, c.count), 0);
    Draw(b.canvas.dc(), 3, 3, c.same_as);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(a.canvas.at(x, y), b.canvas.at(x, y));
  }
}

TEST(ZgdiTextOut, BadCountsDrawNothing) {
  Scene scene(100, 30, MakeFont(20, kGothic));
  EXPECT_EQ(TextOutA(scene.canvas.dc(), 0, 0, "ABC", -1), 0);
  EXPECT_EQ(TextOutA(scene.canvas.dc(), 0, 0, "ABC", INT_MIN), 0);
  EXPECT_EQ(TextOutA(scene.canvas.dc(), 0, 0, nullptr, 3), 0);
  EXPECT_NE(TextOutA(scene.canvas.dc(), 0, 0, "ABC", 0), 0) << "an empty text is no failure";
  EXPECT_NE(TextOutA(scene.canvas.dc(), 0, 0, "", 7), 0);
  Canvas::Box box;
  EXPECT_FALSE(scene.canvas.Changed(&box));
}

TEST(ZgdiTextOut, BytesThatAreNotShiftJisDrawAReplacementInsideTheBox) {
  const std::string cases[] = {"\x81",
                               "\x81"
                               "A",
                               "\x82\x20",
                               "\xFF\xFE\xFD",
                               "\x80\xA0",
                               "A\x9F",
                               "\xEF\x7F",
                               std::string("\x85\x40\xFC\xFC", 4)};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    Scene scene(200, 40, MakeFont(20, kGothic));
    EXPECT_NE(Draw(scene.canvas.dc(), 5, 5, bytes), 0);
    Canvas::Box box;
    ASSERT_TRUE(scene.canvas.Changed(&box));
    EXPECT_EQ(box.y0, 5);
    EXPECT_EQ(box.y1, 25);
    EXPECT_GT(scene.canvas.Count(kBlue), 0);
    EXPECT_TRUE(scene.canvas.GuardsIntact());
  }
  // A lead byte without its trail byte stands alone: the byte after it is
  // read again as a character of its own.
  std::intptr_t font = MakeFont(20, kGothic);
  // 0x31 ("1") can be no trail byte.
  Canvas::Box lone = OpaqueBox(font, "\x81");
  Scene joined(200, 40, MakeFont(20, kGothic)), split(200, 40, MakeFont(20, kGothic));
  Draw(joined.canvas.dc(), 5, 5, "\x81\x31");
  Draw(split.canvas.dc(), 5, 5, "\x81");
  Draw(split.canvas.dc(), 5 + (lone.x1 - lone.x0), 5, "1");
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 200; ++x) ASSERT_EQ(joined.canvas.at(x, y), split.canvas.at(x, y));
  DeleteObject(font);
}

TEST(ZgdiTextOut, ExtremeFontArgumentsStayInsideTheSurface) {
  struct Case {
    int32_t height, width, weight;
  };
  const Case cases[] = {{INT_MIN, 0, 400},  {INT_MAX, 0, 400}, {20, INT_MIN, 400},
                        {20, INT_MAX, 400}, {1, 0, -5},        {-1, 1, 5000},
                        {3000, 0, 400},     {20, 0, INT_MIN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " " + std::to_string(c.width));
    std::intptr_t font = CreateFontA(c.height, c.width, 0, 0, c.weight, 1, 1, 1, 128, 0, 0, 0, 0,
                                     Sjis(kGothic).c_str());
    Canvas canvas(64, 48);
    std::intptr_t previous = SelectObject(canvas.dc(), font);
    Draw(canvas.dc(), -3, -2, Sjis("Wサ"));
    EXPECT_TRUE(canvas.GuardsIntact());
    SelectObject(canvas.dc(), previous);
    DeleteObject(font);
  }
}

}  // namespace
}  // namespace zgdi_test

namespace zgdi_test {
namespace {

// The demo's overlay as the text layer sees it: the read-out's digits stand
// white inside a black box at the top left, and the help lines below it
// leave that box alone.
TEST(ZgdiTextOut, OverlayReadOutStandsInABlackBoxAtTheOrigin) {
  Canvas canvas(640, 480);
  std::intptr_t dc = canvas.dc();
  std::intptr_t font = MakeFont(20, kFaceNames[2]);
  std::intptr_t previous = SelectObject(dc, font);
  SetBkMode(dc, 2);
  SetBkColor(dc, 0);
  SetTextColor(dc, 0xFFFFFF);
  Draw(dc, 0, 0, "60 FPS");
  SetBkMode(dc, 1);
  SetTextColor(dc, 0xFFFFFF);
  Draw(dc, 0, 20, Sjis("Z－サイズ切り替え X－パレットアニメーション切り替え"));
  Draw(dc, 20, 40, Sjis("V－背景モード切り替え  Esc-終了"));
  SelectObject(dc, previous);

  Canvas::Box box = OpaqueBox(font, "60 FPS");
  Canvas::Box digits = OpaqueBox(font, "60");
  DeleteObject(font);
  int32_t width = box.x1 - box.x0, digits_width = digits.x1 - digits.x0;
  int32_t digit_ink = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      uint8_t v = canvas.at(x, y);
      if (y < 20 && x < width) {
        ASSERT_TRUE(v == kBlack || v == kWhite) << x << "," << y;
        digit_ink += x < digits_width && v == kWhite;
      } else {
        ASSERT_TRUE(v == kScene || v == kWhite) << x << "," << y;
        if (y < 20) {
          ASSERT_EQ(v, kScene) << "the read-out reaches past its box";
        }
      }
    }
  EXPECT_GT(digit_ink, 20);
  EXPECT_GT(canvas.Count(kWhite), 500) << "the help lines";
}

}  // namespace
}  // namespace zgdi_test

namespace zgdi_test {
namespace {

// The escapement turns the whole line about the top-left of its cell,
// anticlockwise on the screen; a quarter turn lands the box exactly.
TEST(ZgdiTextOut, EscapementTurnsTheLineAboutTheCellsTopLeft) {
  const std::string text = Sjis("Hiサ");
  std::intptr_t level = MakeFont(20, kGothic);
  Canvas::Box flat = OpaqueBox(level, text);
  int32_t length = flat.x1 - flat.x0;
  Inked level_ink(level, text);
  constexpr int32_t x = 100, y = 100, cell = 20;
  struct Case {
    int32_t escapement;
    Canvas::Box box;
  };
  const Case cases[] = {
      {900, {x, y - length, x + cell, y}},  {1800, {x - length, y - cell, x, y}},
      {2700, {x - cell, y, x, y + length}}, {-900, {x - cell, y, x, y + length}},
      {3600, {x, y, x + length, y + cell}}, {-7200, {x, y, x + length, y + cell}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escapement);
    std::intptr_t font = CreateFontA(20, 0, c.escapement, c.escapement, 400, 0, 0, 0, 128, 0, 0, 0,
                                     0, Sjis(kGothic).c_str());
    Scene scene(240, 240, font);
    Draw(scene.canvas.dc(), x, y, text);
    Canvas::Box box;
    ASSERT_TRUE(scene.canvas.Changed(&box));
    EXPECT_NEAR(box.x0, c.box.x0, 1);
    EXPECT_NEAR(box.y0, c.box.y0, 1);
    EXPECT_NEAR(box.x1, c.box.x1, 1);
    EXPECT_NEAR(box.y1, c.box.y1, 1);
    int32_t ink = scene.canvas.Count(kBlue), flat_ink = level_ink.canvas.Count(kBlue);
    EXPECT_NEAR(ink, flat_ink, flat_ink / 8);
    EXPECT_EQ(scene.canvas.Count(kBlue) + scene.canvas.Count(kRed),
              (box.x1 - box.x0) * (box.y1 - box.y0));
  }
}

// Turned text near and past every edge, with lines and a box, writes
// nothing outside the surface.
TEST(ZgdiTextOut, TurnedTextClipsAtEveryEdge) {
  const std::string text = Sjis("Ag－サイズ切り替え");
  for (int32_t escapement : {150, 450, 900, 1350, 2000, 2700, 3300}) {
    std::intptr_t font =
        CreateFontA(-18, 0, escapement, 0, 700, 1, 1, 1, 128, 0, 0, 0, 0, Sjis(kGothic).c_str());
    Scene scene(48, 32, font);
    for (int32_t px : {-150, -20, -3, 0, 10, 45, 47, 60, 200, INT_MIN, INT_MAX})
      for (int32_t py : {-150, -10, 0, 16, 31, 40, 200, INT_MIN, INT_MAX})
        EXPECT_NE(Draw(scene.canvas.dc(), px, py, text), 0);
    EXPECT_TRUE(scene.canvas.GuardsIntact()) << escapement;
  }
}

}  // namespace
}  // namespace zgdi_test

namespace zgdi_test {
namespace {

// A face without Japanese, asked for without the Japanese character set,
// still draws Japanese: the missing characters come from a Japanese face.
// Glyphs wholly off the surface are never rendered; the ones that reach it
// must still land exactly. A window onto part of a wide surface (same pixels,
// same pitch, its origin moved) must show what the whole surface shows there,
// for thin glyphs at small sizes, bold and italic, and turned text.
TEST(ZgdiTextOut, AWindowOntoTheSurfaceShowsTheSamePixels) {
  constexpr int32_t kWide = 480, kTall = 240, kLeft = 170, kTop = 60, kW = 150, kH = 90;
  const std::vector<uint8_t> palette = TestPalette();
  const std::string text = "AbgjQ|W_-.,'" + Sjis("漢字_ｱｲ・ー") + "_y";
  struct Case {
    int32_t height, escapement, weight;
    bool italic;
    int face;
  };
  for (const Case c :
       {Case{13, 0, 400, false, 1}, Case{-11, 0, 700, true, 0}, Case{40, 0, 400, true, 2},
        Case{-70, 0, 700, false, 3}, Case{30, 300, 400, false, 2}, Case{24, 2700, 700, true, 0}}) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " escapement " << c.escapement);
    std::vector<uint8_t> whole(kWide * kTall, kScene), part(kWide * kTall, kScene);
    const std::intptr_t font = CreateFontA(c.height, 0, c.escapement, 0, c.weight, c.italic, 1, 0,
                                           128, 0, 0, 0, 0, Sjis(kFaceNames[c.face]).c_str());
    auto draw = [&](uint8_t* origin, int32_t w, int32_t h, int32_t x, int32_t y) {
      const std::intptr_t dc = ZgdiCreateSurfaceDC(origin, w, h, kWide, palette.data());
      const std::intptr_t previous = SelectObject(dc, font);
      SetTextColor(dc, 0xFFFFFF);
      Draw(dc, x, y, text);
      SelectObject(dc, previous);
      ZgdiDeleteSurfaceDC(dc);
    };
    for (int32_t x : {-40, 10, 60}) {
      for (int32_t y : {20, 75}) {
        std::fill(whole.begin(), whole.end(), kScene);
        std::fill(part.begin(), part.end(), kScene);
        draw(whole.data(), kWide, kTall, x, y);
        draw(part.data() + kTop * kWide + kLeft, kW, kH, x - kLeft, y - kTop);
        for (int32_t row = 0; row < kTall; ++row)
          for (int32_t col = 0; col < kWide; ++col) {
            const bool inside = row >= kTop && row < kTop + kH && col >= kLeft && col < kLeft + kW;
            const uint8_t expected = inside ? whole[row * kWide + col] : kScene;
            ASSERT_EQ(part[row * kWide + col], expected)
                << "x " << x << " y " << y << " at " << col << ", " << row;
          }
      }
    }
    DeleteObject(font);
  }
}

// Marks thinner than a pixel at a small size still ink their pixel, however
// the layer decides which glyphs can reach the surface.
TEST(ZgdiTextOut, ThinMarksAtSmallSizesInk) {
  Canvas canvas(60, 40);
  for (int32_t height : {13, -9, 11}) {
    const std::intptr_t font = MakeFont(height, kFaceNames[1]);
    const std::intptr_t previous = SelectObject(canvas.dc(), font);
    SetTextColor(canvas.dc(), 0xFFFFFF);
    SetBkMode(canvas.dc(), 1);
    for (const char* mark : {"_", "-", ".", ",", "'", "|"}) {
      canvas.Fill(kScene);
      Draw(canvas.dc(), 5, 5, mark);
      Canvas::Box box;
      EXPECT_TRUE(canvas.Changed(&box)) << "'" << mark << "' at height " << height;
    }
    SelectObject(canvas.dc(), previous);
    DeleteObject(font);
  }
}

TEST(ZgdiTextOut, CharactersTheFaceLacksComeFromAJapaneseFace) {
  for (const char* face : {"System", "DejaVu Sans", "Terminal"}) {
    SCOPED_TRACE(face);
    auto make = [&] { return CreateFontA(20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, face); };
    Inked sa(make(), Sjis("サ")), i(make(), Sjis("イ"));
    int32_t differ = 0;
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 300; ++x) differ += sa.canvas.at(x, y) != i.canvas.at(x, y);
    EXPECT_GT(sa.canvas.Count(kBlue), 10);
    EXPECT_GT(differ, 10);
  }
}

}  // namespace
}  // namespace zgdi_test

namespace zgdi_test {
namespace {

// Random bytes at random places in random fonts: every call succeeds or
// fails cleanly and nothing lands outside the surface.
TEST(ZgdiTextOut, RandomTextStaysInsideTheSurface) {
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  Canvas canvas(37, 23);
  for (int round = 0; round < 300; ++round) {
    int32_t height = static_cast<int32_t>(next() % 80) - 40;
    int32_t escapement = round % 3 == 0 ? static_cast<int32_t>(next() % 7200) - 3600 : 0;
    std::intptr_t font =
        CreateFontA(height, static_cast<int32_t>(next() % 30), escapement, 0,
                    static_cast<int32_t>(next() % 1000), next() % 2, next() % 2, next() % 2,
                    next() % 2 ? 128 : 0, 0, 0, 0, next() % 256, kFaceNames[next() % 4]);
    std::intptr_t previous = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), 1 + static_cast<int32_t>(next() % 2));
    std::string bytes(next() % 24, '\0');
    for (char& b : bytes) b = static_cast<char>(next() % 255 + 1);
    int32_t x = static_cast<int32_t>(next() % 120) - 60, y = static_cast<int32_t>(next() % 80) - 40;
    int32_t count = static_cast<int32_t>(bytes.size()) + static_cast<int32_t>(next() % 5) - 2;
    TextOutA(canvas.dc(), x, y, bytes.c_str(), count);
    SelectObject(canvas.dc(), previous);
    DeleteObject(font);
    ASSERT_TRUE(canvas.GuardsIntact()) << round;
  }
}

}  // namespace
}  // namespace zgdi_test
