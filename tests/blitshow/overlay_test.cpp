// Module Misc and DrawOverlay: the exact calls they make on the graphics
// library and the text layer, seen through the recording stand-ins.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "overlay_text.h"
#include "recorder.h"
#include "sh_codepage.h"

namespace {

// The help lines as they appear on screen (UTF-8), and the faces in code
// page 932 as the text layer must receive them.
const std::string kHelp1 = "Z－サイズ切り替え X－パレットアニメーション切り替え";
const std::string kHelp2 = "V－背景モード切り替え  Esc-終了";
const std::string kSystem = "System";
const std::string kTerminal = "Terminal";
// "ＭＳ Ｐゴシック" and "ＭＳ Ｐ明朝" in Shift-JIS.
const std::string kGothic = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
const std::string kMincho = "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9";

constexpr int64_t kDC = rec::kDefaultDC;

// Shift-JIS back to UTF-8 by iconv itself, not by the code under test: the
// check that the overlay hands the text layer exact Shift-JIS.
std::string Cp932ToUtf8(const std::string& cp932) {
  // Returns the converted text, or one of two marker strings when the CP932 converter is missing
  // or rejects the bytes; either marker fails the comparison against the UTF-8 help line, so a
  // conversion problem shows up as an ordinary mismatch. iconv_open reports failure as the handle
  // value -1.
  const iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no CP932 converter)";
  std::string in = cp932;
  // Each CP932 byte, single or part of a pair, becomes at most three UTF-8 bytes, so four times
  // the input size leaves room for the whole conversion in one iconv call.
  std::string out(4 * in.size() + 1, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size();
  size_t dst_left = out.size();
  const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "(not CP932)";
  // dst_left counts the unused output bytes, so trimming by it leaves exactly what iconv wrote.
  out.resize(out.size() - dst_left);
  return out;
}

struct Expected {
  std::string name;
  std::vector<int64_t> args;
  std::string data;
};

// The count is asserted before the loop so that indexing both vectors stays in range. Every
// failure message carries the full recorded log, one call per line, so a wrong sequence can be
// read at once.
void ExpectLog(const std::vector<Expected>& want) {
  const auto log = rec::Log();
  std::string have_text;
  for (const auto& c : log) have_text += rec::ToString(c) + "\n";
  ASSERT_EQ(log.size(), want.size()) << have_text;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(log[i].name, want[i].name) << "call " << i << "\n" << have_text;
    EXPECT_EQ(log[i].args, want[i].args) << "call " << i << "\n" << have_text;
    EXPECT_EQ(log[i].data, want[i].data) << "call " << i << "\n" << have_text;
  }
}

// Builds the thirteen arguments expected for CreateFontA. The two zeros after width and the ninth
// value, 128, are the same in every font this code asks for; only the six values taken here vary.
std::vector<int64_t> FontArgs(int64_t height, int64_t width, int64_t weight, int64_t italic,
                              int64_t underline, int64_t strike_out) {
  return {height, width, 0, 0, weight, italic, underline, strike_out, 128, 0, 0, 0, 0};
}

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec::Reset();
    Misc::TextDC = 0;
    Misc::TextSurface = 0;
    Misc::TextFont = 0;
    Misc::PrevFont = 0;
  }
  void TearDown() override { Misc::TextDC = 0; }
};

TEST_F(OverlayTest, OneFrameOfTheOverlay) {
  // Shows one whole frame in order. It takes the context, creates the font with weight 4 given as
  // 400, and selects it. The read-out is drawn opaque at (0,0) with a black background, white text
  // and a byte count of 6. The two help lines follow in transparent mode, at (0,20) and (20,40).
  // Finally the saved font goes back, the created one is freed and the context is released.
  DrawOverlay("60 FPS");
  ExpectLog({
      {"ZVGetDC", {0}, ""},
      {"CreateFontA", FontArgs(20, 0, 400, 0, 0, 0), kGothic},
      {"SelectObject", {kDC, rec::kFirstFont}, ""},
      {"SetBkMode", {kDC, 2}, ""},
      {"SetBkColor", {kDC, 0}, ""},
      {"SetTextColor", {kDC, 0xFFFFFF}, ""},
      {"TextOutA", {kDC, 0, 0, 6}, "60 FPS"},
      {"SetBkMode", {kDC, 1}, ""},
      {"SetTextColor", {kDC, 0xFFFFFF}, ""},
      {"TextOutA", {kDC, 0, 20, 51}, sh::ToAnsi(kHelp1)},
      {"TextOutA", {kDC, 20, 40, 31}, sh::ToAnsi(kHelp2)},
      {"SelectObject", {kDC, rec::kStockFont}, ""},
      {"DeleteObject", {rec::kFirstFont}, ""},
      {"ZVReleaseDC", {0, kDC}, ""},
  });
  EXPECT_EQ(Misc::TextDC, 0);
  // EndText leaves these for the next BeginText to clear.
  EXPECT_EQ(Misc::TextFont, rec::kFirstFont);
  // PrevFont holds what the first SelectObject returned, which is the recorder's stock font.
  EXPECT_EQ(Misc::PrevFont, rec::kStockFont);
}

TEST_F(OverlayTest, HelpLinesAreExactShiftJis) {
  DrawOverlay("");
  const auto texts = rec::Calls("TextOutA");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].args[3], 0);  // the read-out is empty before the first update
  EXPECT_EQ(texts[0].data, "");
  EXPECT_EQ(Cp932ToUtf8(texts[1].data), kHelp1);
  EXPECT_EQ(Cp932ToUtf8(texts[2].data), kHelp2);
  // U+FF0D is 0x81 0x7C in code page 932; the text has no stand-in '?'.
  EXPECT_EQ(texts[1].data.substr(0, 3), "Z\x81\x7C");
  EXPECT_EQ(texts[2].data.substr(0, 3), "V\x81\x7C");
  EXPECT_EQ(texts[1].data.find('?'), std::string::npos);
  EXPECT_NE(texts[2].data.find("  Esc-"), std::string::npos);
}

// A second BeginText while a context is held makes no call at all and keeps the first surface (0,
// not 5) and both fonts.
TEST_F(OverlayTest, SecondBeginTextWhileHeldChangesNothing) {
  Misc::BeginText(0);
  Misc::SelectTextFont("2", 20, 0, 4, 0, 0, 0);
  const auto before = rec::Log().size();
  Misc::BeginText(5);
  EXPECT_EQ(rec::Log().size(), before);
  EXPECT_EQ(Misc::TextDC, kDC);
  EXPECT_EQ(Misc::TextSurface, 0);
  EXPECT_EQ(Misc::TextFont, rec::kFirstFont);
  EXPECT_EQ(Misc::PrevFont, rec::kStockFont);
  Misc::EndText();
  Misc::EndText();  // the first EndText gave it back; holding does not nest
  const auto releases = rec::Calls("ZVReleaseDC");
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_EQ(releases[0].args, (std::vector<int64_t>{0, kDC}));
}

// Each text call checks that a context is held. With TextDC at zero none of them reaches the
// library, and SelectTextFont does not record a font either.
TEST_F(OverlayTest, NothingIsCalledWithoutAHeldContext) {
  Misc::SelectTextFont("2", 20, 0, 4, 0, 0, 0);
  Misc::SetTextColors(0xFFFFFF, 0, 0);
  Misc::SetTextColors(0xFFFFFF, 0, -1);
  Misc::PrintText("abc", 1, 2);
  Misc::EndText();
  EXPECT_TRUE(rec::Log().empty());
  EXPECT_EQ(Misc::TextFont, 0);
  // Also after a bracket has ended.
  Misc::BeginText(0);
  Misc::EndText();
  rec::Clear();
  Misc::PrintText("abc", 1, 2);
  Misc::EndText();
  EXPECT_TRUE(rec::Log().empty());
}

// The face is chosen by the leading whole number of the string: 0 to 3 pick the four faces, and
// every other value, a missing number or an overflowing one, falls back to System. For example, "
// 3" reads as 3 (Mincho) and "2.7" as 2 (Gothic).
TEST_F(OverlayTest, FaceByPosition) {
  const struct {
    const char* face;
    const std::string& want;
  } cases[] = {
      {"0", kSystem},
      {"1", kTerminal},
      {"2", kGothic},
      {"3", kMincho},
      {"4", kSystem},
      {"-1", kSystem},
      {"99", kSystem},
      {"-2147483648", kSystem},
      // Never passed by the program: the leading whole number counts.
      {" 3", kMincho},
      {"2.7", kGothic},
      {"", kSystem},
      {"abc", kSystem},
      {"99999999999999999999", kSystem},
  };
  for (const auto& c : cases) {
    rec::Reset();
    Misc::TextDC = 0;
    Misc::BeginText(0);
    Misc::SelectTextFont(c.face, 12, 0, 4, 0, 0, 0);
    Misc::EndText();
    const auto fonts = rec::Calls("CreateFontA");
    ASSERT_EQ(fonts.size(), 1u) << c.face;
    EXPECT_EQ(fonts[0].data, c.want) << "face \"" << c.face << "\"";
  }
  // Ties the byte constants to the converter: the same faces written as Unicode escapes must
  // convert to exactly those bytes.
  EXPECT_EQ(sh::ToAnsi("\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"), kGothic);
  EXPECT_EQ(sh::ToAnsi("\uFF2D\uFF33 \uFF30\u660E\u671D"), kMincho);
}

TEST_F(OverlayTest, FontArgumentsGoThroughAsGiven) {
  Misc::BeginText(3);
  // Traced through: weight 7 arrives as 700, and underline -1 arrives as 0xFFFFFFFF, its 32-bit
  // unsigned form. Height -12, width 7, italic 1 and strike-out 2 pass unchanged.
  Misc::SelectTextFont("1", -12, 7, 7, 1, -1, 2);
  Misc::EndText();
  const auto fonts = rec::Calls("CreateFontA");
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].args, FontArgs(-12, 7, 700, 1, 0xFFFFFFFF, 2));
  EXPECT_EQ(rec::Calls("ZVGetDC")[0].args, (std::vector<int64_t>{3}));
  // The recorder's context for surface 3 is kDC + 3, and that same value must come back to
  // ZVReleaseDC together with its surface.
  EXPECT_EQ(rec::Calls("ZVReleaseDC")[0].args, (std::vector<int64_t>{3, kDC + 3}));
}

TEST_F(OverlayTest, TwoFontsInOneBracket) {
  Misc::BeginText(0);
  Misc::SelectTextFont("2", 20, 0, 4, 0, 0, 0);
  Misc::SelectTextFont("3", 16, 0, 7, 0, 0, 0);
  Misc::EndText();
  // The recorder hands out font handles in sequence from kFirstFont.
  const int64_t f1 = rec::kFirstFont, f2 = rec::kFirstFont + 1, stock = rec::kStockFont;
  ExpectLog({
      {"ZVGetDC", {0}, ""},
      {"CreateFontA", FontArgs(20, 0, 400, 0, 0, 0), kGothic},
      {"SelectObject", {kDC, f1}, ""},
      // Before the second font: the context's own font back, the first freed.
      {"SelectObject", {kDC, stock}, ""},
      {"DeleteObject", {f1}, ""},
      {"CreateFontA", FontArgs(16, 0, 700, 0, 0, 0), kMincho},
      {"SelectObject", {kDC, f2}, ""},
      // EndText: the same font back again, the second freed.
      {"SelectObject", {kDC, stock}, ""},
      {"DeleteObject", {f2}, ""},
      {"ZVReleaseDC", {0, kDC}, ""},
  });
}

// The first font is scripted as -5. Because only a positive TextFont is restored and freed, the
// second SelectTextFont just creates and selects, with no SelectObject of the stock font and no
// DeleteObject.
TEST_F(OverlayTest, OnlyAPositiveFontIsReplaced) {
  rec::Script("CreateFontA", {-5});
  Misc::BeginText(0);
  Misc::SelectTextFont("2", 20, 0, 4, 0, 0, 0);
  rec::Clear();
  Misc::SelectTextFont("2", 20, 0, 4, 0, 0, 0);
  const auto names = rec::Names();
  EXPECT_EQ(names, (std::vector<std::string>{"CreateFontA", "SelectObject"}));
  Misc::EndText();
}

// Only transparent 0 gives the opaque mode (2) with a background colour. Any non-zero value,
// negative included, gives mode 1 and no SetBkColor. The first colour argument becomes the text
// colour (0x00FF00 is 65280) and the second the background (0x0000FF is 255).
TEST_F(OverlayTest, TransparentSkipsTheBackgroundColour) {
  const struct {
    int16_t transparent;
    std::vector<std::string> want;
  } cases[] = {
      {0, {"SetBkMode(56320, 2)", "SetBkColor(56320, 255)", "SetTextColor(56320, 65280)"}},
      {-1, {"SetBkMode(56320, 1)", "SetTextColor(56320, 65280)"}},
      {1, {"SetBkMode(56320, 1)", "SetTextColor(56320, 65280)"}},
  };
  for (const auto& c : cases) {
    rec::Reset();
    Misc::TextDC = 0;
    Misc::BeginText(0);
    rec::Clear();
    Misc::SetTextColors(0x00FF00, 0x0000FF, c.transparent);
    EXPECT_EQ(rec::Lines(), c.want) << c.transparent;
    Misc::EndText();
  }
}

// The count passed to TextOutA is the length in bytes after conversion to the code page, not the
// number of characters or UTF-8 bytes; for ASCII text such as "123 FPS" the two agree at 7.
TEST_F(OverlayTest, ByteCountsOfTheConvertedText) {
  const struct {
    std::string text;
    int64_t count;
  } cases[] = {{kHelp1, 51}, {kHelp2, 31}, {"", 0}, {"123 FPS", 7}};
  Misc::BeginText(0);
  for (const auto& c : cases) {
    rec::Clear();
    Misc::PrintText(c.text, 20, 40);
    const auto texts = rec::Calls("TextOutA");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args, (std::vector<int64_t>{kDC, 20, 40, c.count})) << c.text;
    EXPECT_EQ(int64_t(texts[0].data.size()), c.count) << c.text;
  }
  Misc::EndText();
}

// A failed ZVGetDC, scripted to return 0, stops the frame after that one call with no text and no
// release. Yet BeginText still resets all four globals, clearing the planted surface and font
// values.
TEST_F(OverlayTest, NoContextMeansNoTextAndNoRelease) {
  Misc::TextSurface = 3;
  Misc::TextFont = 77;
  Misc::PrevFont = 88;
  rec::Script("ZVGetDC", {0});
  DrawOverlay("60 FPS");
  ExpectLog({{"ZVGetDC", {0}, ""}});
  EXPECT_EQ(Misc::TextDC, 0);
  // The four assignments are made even so.
  EXPECT_EQ(Misc::TextSurface, 0);
  EXPECT_EQ(Misc::TextFont, 0);
  EXPECT_EQ(Misc::PrevFont, 0);
  // The next frame tries again.
  rec::Clear();
  // The scripted value covers one call only, so the next frame gets a context and draws in full.
  DrawOverlay("60 FPS");
  EXPECT_EQ(rec::Calls("ZVGetDC").size(), 1u);
  EXPECT_EQ(rec::Calls("TextOutA").size(), 3u);
  EXPECT_EQ(rec::Calls("ZVReleaseDC").size(), 1u);
}

// A font of 0 whose SelectObject also returns 0 leaves both TextFont and PrevFont at zero. Drawing
// then goes on in whatever font the context already has, and EndText neither restores a font nor
// deletes one.
TEST_F(OverlayTest, FailedFontDrawsInTheContextsFont) {
  rec::Script("CreateFontA", {0});
  rec::Script("SelectObject", {0});  // selecting no font fails, as on the platform
  DrawOverlay("60 FPS");
  const auto names = rec::Names();
  EXPECT_EQ(names,
            (std::vector<std::string>{"ZVGetDC", "CreateFontA", "SelectObject", "SetBkMode",
                                      "SetBkColor", "SetTextColor", "TextOutA", "SetBkMode",
                                      "SetTextColor", "TextOutA", "TextOutA", "ZVReleaseDC"}));
  EXPECT_EQ(rec::Calls("SelectObject")[0].args, (std::vector<int64_t>{kDC, 0}));
  EXPECT_EQ(Misc::TextFont, 0);
  EXPECT_EQ(Misc::PrevFont, 0);
}

// Here the font is created but selecting it fails, so no previous font is saved. EndText skips the
// restoring SelectObject but still deletes the created font just before the release.
TEST_F(OverlayTest, FontThatCouldNotBeSelectedIsStillFreed) {
  rec::Script("SelectObject", {0});
  DrawOverlay("60 FPS");
  const auto log = rec::Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(rec::ToString(log[log.size() - 2]),
            "DeleteObject(" + std::to_string(rec::kFirstFont) + ")");
  EXPECT_EQ(rec::Calls("SelectObject").size(), 1u);
  EXPECT_EQ(log.back().name, "ZVReleaseDC");
}

// Fifty frames balance exactly: fifty contexts are taken and fifty released, and each deletion
// frees the handle created in that same frame, in ascending order from kFirstFont.
TEST_F(OverlayTest, EveryFrameGivesBackWhatItTook) {
  for (int frame = 0; frame < 50; ++frame) DrawOverlay(std::to_string(frame) + " FPS");
  EXPECT_EQ(rec::Calls("ZVGetDC").size(), 50u);
  EXPECT_EQ(rec::Calls("ZVReleaseDC").size(), 50u);
  const auto created = rec::Calls("CreateFontA");
  const auto deleted = rec::Calls("DeleteObject");
  ASSERT_EQ(created.size(), 50u);
  ASSERT_EQ(deleted.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(deleted[i].args[0], rec::kFirstFont + i);
}

}  // namespace
