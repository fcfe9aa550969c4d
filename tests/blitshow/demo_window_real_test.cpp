// Form1 with the real graphics library and the palette made from the sheet,
// for a few hundred frames: every sampled back buffer is compared pixel for
// pixel with the picture the demo state calls for, and the presented frame
// with its colours.
// SPDX-License-Identifier: Zlib
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo_window.h"
#include "pf_widgets.h"
#include "pf_window.h"
#include "sh_clock.h"
#include "sh_handles.h"
#include "sh_paths.h"
#include "zelv_binding.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr uint8_t kField = 145;  // the sheet's magenta

// The sheet's pixel indices, top row first, and its colours as 0x00RRGGBB.
struct Sheet {
  std::vector<uint8_t> pixels;  // 64 x 32
  std::vector<uint32_t> colors;
  uint8_t At(int x, int y) const { return pixels[y * 64 + x]; }
};

Sheet LoadSheet() {
  std::ifstream in(SHEET_BMP_PATH, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Sheet s;
  if (b.size() != 3126) return s;
  for (int i = 0; i < 256; ++i)
    s.colors.push_back(b[54 + 4 * i + 2] << 16 | b[54 + 4 * i + 1] << 8 | b[54 + 4 * i]);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) s.pixels.push_back(b[1078 + (31 - y) * 64 + x]);
  return s;
}

int NearestIndex(const std::array<ZVPaletteEntry, 256>& pal, int32_t rgb) {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = pal[i].red - (rgb & 0xFF), dg = pal[i].green - ((rgb >> 8) & 0xFF),
               db = pal[i].blue - ((rgb >> 16) & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

// The back buffer that the demo state calls for after the sprite stage.
std::vector<uint8_t> Expected(const Form1& f, const Sheet& sheet) {
  std::vector<uint8_t> px(kW * kH, 0);
  const int s = f.BigSprites ? 64 : 32, k = s / 32;
  if (f.BackMode == 0) {
    const int c = f.ClipInset;
    const int left = std::max(c, 0), top = std::max(c * 3 / 4, 0);
    const int right = std::min(kW - c, kW), bottom = std::min((kW - c) * 3 / 4, kH);
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const int u = (x - f.ScrollX) % s, v = (y - f.ScrollY) % s;
        px[y * kW + x] = sheet.At(32 + u / k, v / k);
      }
  } else if (f.BackMode == 1) {
    const ZVPaletteEntry& e = f.PalEntries[4];
    std::fill(
        px.begin(), px.end(),
        static_cast<uint8_t>(NearestIndex(f.PalEntries, e.red | e.green << 8 | e.blue << 16)));
  }
  for (int i = 0; i < kSpriteCount; ++i) {
    const int sx = static_cast<int>(std::nearbyint(f.Sprites.SpriteX[i]));
    const int sy = static_cast<int>(std::nearbyint(f.Sprites.SpriteY[i]));
    for (int dy = 0; dy < s; ++dy)
      for (int dx = 0; dx < s; ++dx) {
        const uint8_t p = sheet.At(dx / k, dy / k);
        const int x = sx + dx, y = sy + dy;
        if (p == kField || x < 0 || y < 0 || x >= kW || y >= kH) continue;
        px[y * kW + x] = p;
      }
  }
  return px;
}

template <class Fn>
Fn LibraryRoutine(const char* name) {
  const std::string path = sh::JoinPath(sh::ProgramFolder(), "libzelv.so");
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  return lib ? reinterpret_cast<Fn>(dlsym(lib, name)) : nullptr;
}

class Form1Real : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "blitshow_real_test";
    static char* argv[] = {name, nullptr};
    pf::Init(argc, argv);
  }
};

TEST_F(Form1Real, StartUpBuildsTheSurfacesAndPresentsAClearedScreen) {
  const Sheet sheet = LoadSheet();
  ASSERT_EQ(sheet.pixels.size(), 64u * 32);
  Form1 form;
  form.Load();
  using Presented = const uint32_t* (*)(int32_t*, int32_t*);
  const auto presented = LibraryRoutine<Presented>("ZVTestPresentedFrame");
  ASSERT_NE(presented, nullptr);
  int32_t w = 0, h = 0, pitch = 0;
  const uint32_t* shown = presented(&w, &h);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(w * h, kW * kH);
  EXPECT_EQ(std::count(shown, shown + w * h, 0u), kW * kH) << "not a cleared, black screen";

  // test.pal is the sheet's own palette, so surface 1 keeps the sheet's
  // indices and surface 2 doubles them.
  const uint8_t* one = Zelv::ZVGetSurfacePtr(1, &w, &h, &pitch);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 32);
  int wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) wrong += one[y * pitch + x] != sheet.At(x, y);
  EXPECT_EQ(wrong, 0) << "surface 1";
  const uint8_t* two = Zelv::ZVGetSurfacePtr(2, &w, &h, &pitch);
  ASSERT_NE(two, nullptr);
  ASSERT_EQ(w, 128);
  ASSERT_EQ(h, 64);
  wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) wrong += two[y * pitch + x] != sheet.At(x / 2, y / 2);
  EXPECT_EQ(wrong, 0) << "surface 2";

  // PalEntries is the palette that test.pal put in force.
  for (int i = 0; i < 256; ++i) {
    const ZVPaletteEntry& e = form.PalEntries[i];
    EXPECT_EQ(static_cast<uint32_t>(e.red << 16 | e.green << 8 | e.blue), sheet.colors[i]) << i;
    EXPECT_EQ(e.flags, 0) << i;
  }

  form.Close();
  EXPECT_EQ(pf::DoEvents(), 0);
  EXPECT_EQ(Zelv::ZVGetSurfacePtr(0, &w, &h, &pitch), nullptr) << "the library did not end";
}

TEST_F(Form1Real, FramesShowTheSheetWhereTheStateSays) {
  const Sheet sheet = LoadSheet();
  ASSERT_EQ(sheet.pixels.size(), 64u * 32);

  Form1 form;
  int frame = 0, checked = 0, mismatched_frames = 0, presented_checked = 0;
  std::vector<uint8_t> last_expected;
  using Presented = const uint32_t* (*)(int32_t*, int32_t*);
  using ForceLoss = int32_t (*)();
  Presented presented = nullptr;
  ForceLoss force_loss = nullptr;

  // The loop reads the tick once per frame when counting, after the sprite
  // stage and before the overlay: the back buffer then holds exactly the
  // background and the sprites. A reading with FrameCount 0 is the loop's
  // start or a new base, not a frame.
  form.TickSource = [&]() -> uint32_t {
    if (form.FrameCount() == 0) return sh::GetTickCount();
    ++frame;
    if (!presented) {
      presented = LibraryRoutine<Presented>("ZVTestPresentedFrame");
      force_loss = LibraryRoutine<ForceLoss>("ZVTestForceLoss");
    }
    // The previous frame as presented: the palette's colours of what was
    // expected, below the overlay's lines at the top.
    if (presented && !last_expected.empty()) {
      int32_t w = 0, h = 0;
      const uint32_t* shown = presented(&w, &h);
      if (shown && w == kW && h == kH) {
        int wrong = 0;
        for (int i = 80 * kW; i < kW * kH; ++i)
          wrong += (shown[i] & 0xFFFFFF) != sheet.colors[last_expected[i]];
        EXPECT_EQ(wrong, 0) << "presented frame " << frame - 1;
        ++presented_checked;
      }
    }
    last_expected.clear();
    if (frame <= 3 || frame % 7 == 0 || frame == 81 || frame == 161 || frame == 331) {
      int32_t w = 0, h = 0, pitch = 0;
      const uint8_t* back = Zelv::ZVGetSurfacePtr(0, &w, &h, &pitch);
      EXPECT_NE(back, nullptr);
      if (back && w == kW && h == kH) {
        last_expected = Expected(form, sheet);
        int wrong = 0, first = -1;
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            if (back[y * pitch + x] != last_expected[y * kW + x]) {
              if (first < 0) first = y * kW + x;
              ++wrong;
            }
        if (wrong) {
          ++mismatched_frames;
          ADD_FAILURE() << "frame " << frame << ": " << wrong << " pixels differ, first at ("
                        << first % kW << ", " << first / kW << "), mode " << form.BackMode
                        << ", big " << form.BigSprites << ", inset " << form.ClipInset;
        }
        ++checked;
      }
    }
    // Change what the next frames draw, as the keys would.
    if (frame == 170) form.BigSprites = -1;
    if (frame == 250) form.BackMode = 1;
    if (frame == 300) form.BackMode = 2;
    if (frame == 315) form.BigSprites = 0, form.BackMode = 0;
    if (frame == 330 && force_loss) {
      EXPECT_GE(force_loss(), 0);
    }
    if (frame == 360) {
      QApplication::postEvent(pf::FormClientWidget(form.hWnd())->window(), new QCloseEvent);
    }
    return sh::GetTickCount();
  };
  form.Load();
  form.Timer1_Timer();
  EXPECT_EQ(frame, 360);
  EXPECT_GT(checked, 50);
  EXPECT_GT(presented_checked, 50);
  EXPECT_EQ(mismatched_frames, 0);
  EXPECT_NE(force_loss, nullptr);
  EXPECT_FALSE(form.Loaded());
}

}  // namespace
