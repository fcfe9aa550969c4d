// Form1 of the display-mode lister: the window as designed, and its load
// handler, which hands both handles to the library and does nothing else.
// SPDX-License-Identifier: Zlib
#include "modes_window.h"

#include "zelv_binding.h"

namespace {

// Designed sizes, in twips.
constexpr int kClientLeft = 1440, kClientTop = 1440;
constexpr int kClientWidth = 3480, kClientHeight = 3855;
constexpr int kListLeft = 120, kListTop = 120;
constexpr int kListWidth = 3255, kListHeight = 3570;

}  // namespace

Form1::Form1() : List1(*this, kListLeft, kListTop, kListWidth, kListHeight) {
  SetCaption("DirectDraw 利用可能画面モード列挙");
  SetFixedSingle();
  SetClientArea(kClientLeft, kClientTop, kClientWidth, kClientHeight);
  pf::FontSpec font;
  font.face = "ＭＳ Ｐゴシック";
  font.points = 9.75;
  font.weight = 400;
  font.charset = 128;  // Shift-JIS
  List1.SetFont(font);
}

// Whatever the library leaves in the list (all modes, some or none) is what
// the user sees: its result tells nothing more.
void Form1::Form_Load() {
  Zelv::ZVEnumDisplayMode(hWnd(), List1.hWnd());
}
