// The picture box (bitmap handle, auto size, border) and the list box
// (handle handed on, lines added by handle, order, font).
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QListWidget>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "pf_bitmap.h"
#include "pf_widgets.h"
#include "pf_window.h"
#include "pf_window_internal.h"
#include "pf_zelv.h"
#include "sh_bmp.h"
#include "sh_handles.h"
#include "test_forms.h"

namespace {

using pf_test::RecordingForm;

// An 8-bit BMP of odd width with distinct colours per pixel, bottom-up rows
// padded to four bytes, as a picture box is given.
std::vector<unsigned char> MakeBmp8(int width, int height) {
  std::vector<uint32_t> colors(256);
  for (uint32_t i = 0; i < 256; ++i) colors[i] = (i << 16) | ((255 - i) << 8) | (i * 7 & 0xFF);
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint8_t>(y * 16 + x));
  }
  return sh::EncodeBmp8(width, height, colors.data(), colors.size(), pixels.data());
}

TEST(PictureBox, HoldsTheBitmapSizesItselfAndGivesItsHandle) {
  RecordingForm form;
  pf::PictureBox picture(form, 120, 240, 1020, 540);
  QWidget* widget = pf::detail::LookupWidget(picture.hWnd(), pf::detail::WidgetKind::kPictureBox);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->geometry(), QRect(8, 16, 68, 36));
  EXPECT_EQ(picture.Picture(), 0);

  const std::vector<unsigned char> bmp = MakeBmp8(5, 3);
  ASSERT_TRUE(picture.SetPicture(bmp.data(), bmp.size()));
  const pf::Handle bitmap = picture.Picture();
  pf::BitmapInfo info;
  ASSERT_TRUE(pf::GetBitmap(bitmap, &info));
  EXPECT_EQ(info.width, 5);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.bits_per_pixel, 8);
  // The picture and a two-pixel border on each side, at the same place.
  EXPECT_EQ(widget->geometry(), QRect(8, 16, 9, 7));

  // What the box shows: each pixel's own colour inside the border.
  form.Show();
  const QImage shown = widget->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(9, 7));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const int i = y * 16 + x;
      EXPECT_EQ(shown.pixel(2 + x, 2 + y) & 0xFFFFFF,
                static_cast<QRgb>((i << 16) | ((255 - i) << 8) | (i * 7 & 0xFF)))
          << x << "," << y;
    }
  }

  // A bad image changes nothing.
  const unsigned char junk[] = {'B', 'M', 1, 2, 3};
  EXPECT_FALSE(picture.SetPicture(junk, sizeof junk));
  EXPECT_FALSE(picture.SetPicture(nullptr, 0));
  EXPECT_EQ(picture.Picture(), bitmap);
  EXPECT_EQ(widget->size(), QSize(9, 7));

  // The box is a control, not a form or a list box.
  EXPECT_EQ(pf::FormClientWidget(picture.hWnd()), nullptr);
  EXPECT_EQ(pf::ListBoxWidget(picture.hWnd()), nullptr);
  EXPECT_EQ(pf::FormClientWidget(bitmap), nullptr);
}

TEST(PictureBox, BitmapOutlivesTheUnloadAndGoesWithTheBox) {
  RecordingForm form;
  pf::Handle bitmap = 0;
  pf::Handle box = 0;
  {
    pf::PictureBox picture(form, 0, 0, 300, 300);
    const std::vector<unsigned char> bmp = MakeBmp8(64, 32);
    ASSERT_TRUE(picture.SetPicture(bmp.data(), bmp.size()));
    bitmap = picture.Picture();
    box = picture.hWnd();
    form.Show();
    form.Unload();
    pf::DoEvents();
    pf::BitmapInfo info;
    // The unload handler hands the bitmap on (ZVEnd may read it last).
    EXPECT_TRUE(pf::GetBitmap(bitmap, &info));
    EXPECT_EQ(picture.Picture(), bitmap);
    EXPECT_EQ(picture.hWnd(), 0);
    EXPECT_EQ(pf::detail::LookupWidget(box, pf::detail::WidgetKind::kPictureBox), nullptr);
  }
  pf::BitmapInfo info;
  EXPECT_FALSE(pf::GetBitmap(bitmap, &info));
}

TEST(ListBox, PlaceSizeAndHandleThatCanBeHandedOn) {
  RecordingForm form;
  pf::ListBox list(form, 120, 120, 3255, 3570);
  QListWidget* widget = pf::ListBoxWidget(list.hWnd());
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->geometry(), QRect(8, 8, 217, 238));
  EXPECT_EQ(widget->parentWidget(), pf::FormClientWidget(form.hWnd()));
  EXPECT_FALSE(widget->isSortingEnabled());
  EXPECT_EQ(pf::FormClientWidget(list.hWnd()), nullptr);
}

TEST(ListBox, LinesStayInTheOrderAdded) {
  RecordingForm form;
  pf::ListBox list(form, 120, 120, 3255, 3570);
  const char* lines[] = {
      "800 x 600  24 bit  60 Hz", "1024 x 768  24 bit  60 Hz", "640 x 480", "zzz", "AAA",
      "ＭＳ Ｐゴシック"};
  int index = 0;
  for (const char* line : lines) EXPECT_EQ(pf::AddListLine(list.hWnd(), line), index++);
  ASSERT_EQ(list.Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.Item(i), lines[i]);
  EXPECT_EQ(list.Item(-1), "");
  EXPECT_EQ(list.Item(6), "");
}

TEST(ListBox, AddListLineRefusesWhatIsNotALiveListBox) {
  RecordingForm form;
  pf::ListBox list(form, 0, 0, 1500, 1500);
  pf::PictureBox picture(form, 0, 0, 300, 300);
  const pf::Handle live = list.hWnd();
  for (pf::Handle bad :
       {pf::Handle{0}, pf::Handle{-1}, pf::Handle{12345}, live + 1, form.hWnd(), picture.hWnd()}) {
    EXPECT_EQ(pf::AddListLine(bad, "x"), -1) << bad;
  }
  EXPECT_EQ(pf::AddListLine(live, nullptr), -1);
  EXPECT_EQ(list.Count(), 0);
  form.Load();
  form.Unload();
  EXPECT_EQ(list.hWnd(), 0);
  EXPECT_EQ(pf::AddListLine(live, "after unload"), -1);
  EXPECT_EQ(pf::ListBoxWidget(live), nullptr);
  pf::DoEvents();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ListBox, FontFromTheOriginalFaceName) {
  RecordingForm form;
  pf::ListBox list(form, 120, 120, 3255, 3570);
  pf::FontSpec wanted;
  wanted.face = "ＭＳ Ｐゴシック";
  wanted.points = 9.75;
  wanted.weight = 400;
  wanted.charset = 128;
  list.SetFont(wanted);
  const QFont font = pf::ListBoxWidget(list.hWnd())->font();
  EXPECT_EQ(font.family(), "IPAPGothic");
  EXPECT_EQ(font.pixelSize(), 13);  // 9.75 points at 96 dots per inch
  EXPECT_EQ(font.weight(), QFont::Normal);
  EXPECT_FALSE(font.italic());
  EXPECT_FALSE(font.underline());
  EXPECT_FALSE(font.strikeOut());
  wanted.face = "Some Face";
  wanted.weight = 700;
  wanted.italic = wanted.underline = wanted.strikeout = true;
  list.SetFont(wanted);
  const QFont other = pf::ListBoxWidget(list.hWnd())->font();
  EXPECT_EQ(other.family(), "Some Face");
  EXPECT_EQ(other.weight(), QFont::Bold);
  EXPECT_TRUE(other.italic() && other.underline() && other.strikeOut());
}

// Each of the original platform's face names reaches the face that stands in
// for it, through the fontconfig file that the text layer reads too.
TEST(ListBox, EveryOriginalFaceNameHasItsStandIn) {
  RecordingForm form;
  pf::ListBox list(form, 120, 120, 3255, 3570);
  auto info = [&](const char* face) {
    pf::FontSpec wanted;
    wanted.face = face;
    wanted.points = 12;
    wanted.weight = 400;
    list.SetFont(wanted);
    return QFontInfo(pf::ListBoxWidget(list.hWnd())->font());
  };
  const std::pair<const char*, const char*> faces[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ 明朝", "IPAMincho"},
  };
  for (const auto& [face, family] : faces) {
    const QFontInfo got = info(face);
    EXPECT_EQ(got.family(), family) << face;
    EXPECT_FALSE(got.bold()) << face;
  }
  // Faces of the packages we depend on, whatever else is installed: the
  // generic names would follow the machine's other fonts.
  const QFontInfo system = info("System"), terminal = info("Terminal");
  EXPECT_EQ(system.family(), "DejaVu Sans");
  EXPECT_TRUE(system.bold());
  EXPECT_EQ(terminal.family(), "DejaVu Sans Mono");
  EXPECT_TRUE(terminal.fixedPitch());
}

}  // namespace
