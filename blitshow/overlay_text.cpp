// Module Misc: text on a library surface through a device context borrowed
// for one frame, and the overlay stage that the frame loop runs once per
// frame (the frames-per-second read-out and the two help lines).
// SPDX-License-Identifier: Zlib
#include "overlay_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "sh_codepage.h"
#include "zelv_binding.h"

namespace Misc {

intptr_t TextDC = 0;
int32_t TextSurface = 0;
intptr_t TextFont = 0;
intptr_t PrevFont = 0;

namespace {

// The text layer's character set for Shift-JIS faces and text.
constexpr uint32_t kShiftJisCharset = 128;
constexpr int32_t kTransparent = 1;
constexpr int32_t kOpaque = 2;

// By position; the full-width letters of 2 and 3 are part of the names.
const std::array<std::string, 4> FaceNames = {
    "System",
    "Terminal",
    "\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",
    "\uFF2D\uFF33 \uFF30\u660E\u671D",
};

// The faces in the code page that CreateFontA takes, converted once: a font
// is made in every frame.
const std::string& AnsiFaceName(int n) {
  static const std::array<std::string, 4> ansi = {
      sh::ToAnsi(FaceNames[0]), sh::ToAnsi(FaceNames[1]), sh::ToAnsi(FaceNames[2]),
      sh::ToAnsi(FaceNames[3])};
  return ansi[static_cast<size_t>(n)];
}

// The position that `face` names. The program passes whole decimal numbers;
// anything else reads its leading whole number (spaces skipped, "2.5" is 2),
// and text without one, or a number outside 0..3, is position 0.
int FacePosition(const std::string& face) {
  const char* p = face.data();
  const char* end = p + face.size();
  while (p != end && *p == ' ') ++p;
  if (p != end && *p == '+') ++p;
  int n = 0;
  const auto [ptr, ec] = std::from_chars(p, end, n);
  if (ec != std::errc() || ptr == p) return 0;
  return n < 0 || n > 3 ? 0 : n;
}

// weight counts hundreds; held within 32 bits rather than overflowing.
int32_t Hundreds(int32_t weight) {
  const int64_t w = static_cast<int64_t>(weight) * 100;
  if (w > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (w < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(w);
}

}  // namespace

void BeginText(int32_t surface) {
  if (TextDC != 0) return;
  TextDC = Zelv::ZVGetDC(surface);
  TextSurface = surface;
  TextFont = 0;
  PrevFont = 0;
}

void SelectTextFont(const std::string& face, int32_t height, int32_t width, int32_t weight,
                    int32_t italic, int32_t underline, int32_t strike_out) {
  if (TextDC == 0) return;
  if (TextFont > 0) {
    Zgdi::SelectObject(TextDC, PrevFont);
    Zgdi::DeleteObject(TextFont);
  }
  const int n = FacePosition(face);
  TextFont = Zgdi::CreateFontA(height, width, 0, 0, Hundreds(weight), static_cast<uint32_t>(italic),
                              static_cast<uint32_t>(underline), static_cast<uint32_t>(strike_out),
                              kShiftJisCharset, 0, 0, 0, 0, AnsiFaceName(n).c_str());
  PrevFont = Zgdi::SelectObject(TextDC, TextFont);
}

void SetTextColors(int32_t text_color, int32_t back_color, int16_t transparent) {
  if (TextDC == 0) return;
  if (transparent != 0) {
    Zgdi::SetBkMode(TextDC, kTransparent);
  } else {
    Zgdi::SetBkMode(TextDC, kOpaque);
    Zgdi::SetBkColor(TextDC, static_cast<uint32_t>(back_color));
  }
  Zgdi::SetTextColor(TextDC, static_cast<uint32_t>(text_color));
}

void PrintText(const std::string& utf8, int32_t x, int32_t y) {
  if (TextDC == 0) return;
  // The count is of the converted bytes: a double-byte character counts 2.
  // The buffer lives on, so that a frame's text allocates nothing.
  static std::string ansi;
  sh::ToAnsi(utf8, ansi);
  Zgdi::TextOutA(TextDC, x, y, ansi.c_str(), static_cast<int32_t>(ansi.size()));
}

void EndText() {
  if (TextDC == 0) return;
  if (PrevFont != 0) {
    Zgdi::SelectObject(TextDC, PrevFont);
    Zgdi::DeleteObject(TextFont);
  } else if (TextFont != 0) {
    // The font was made but never got into the context (SelectObject
    // failed): nothing to select back, but the font is still ours to free,
    // or every such frame would leave one behind.
    Zgdi::DeleteObject(TextFont);
  }
  Zelv::ZVReleaseDC(TextSurface, TextDC);
  TextDC = 0;
}

}  // namespace Misc

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0;
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

// U+FF0D (full-width hyphen-minus) after Z, X and V; two spaces before Esc.
// Strings made once, not at every frame's PrintText.
const std::string kHelpLine1 =
    "Z\uFF0D\u30B5\u30A4\u30BA\u5207\u308A\u66FF\u3048 "
    "X\uFF0D\u30D1\u30EC\u30C3\u30C8\u30A2\u30CB\u30E1\u30FC\u30B7\u30E7\u30F3\u5207\u308A\u66FF"
    "\u3048";
const std::string kHelpLine2 =
    "V\uFF0D\u80CC\u666F\u30E2\u30FC\u30C9\u5207\u308A\u66FF\u3048  Esc-\u7D42\u4E86";

}  // namespace

void DrawOverlay(const std::string& fps_text) {
  Misc::BeginText(0);
  Misc::SelectTextFont("2", 20, 0, 4, 0, 0, 0);
  Misc::SetTextColors(kWhite, kBlack, kFalse);
  Misc::PrintText(fps_text, 0, 0);
  Misc::SetTextColors(kWhite, kBlack, kTrue);
  Misc::PrintText(kHelpLine1, 0, 20);
  Misc::PrintText(kHelpLine2, 20, 40);
  Misc::EndText();
}
