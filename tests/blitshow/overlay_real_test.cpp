// The overlay drawn by the real graphics library and text layer on a
// headless display: the read-out's box and digits on surface 0, a long run
// of frames that must give back everything each frame takes, and a steady
// frame that allocates nothing.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/allocation_counter.h"
#include "../support/heap_in_use.h"
#include "overlay_text.h"
#include "zelv_binding.h"

namespace {

constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kWhite = 0xFFFFFF;

class OverlayRealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(Zelv::ZVInit(1, 0), 0);  // window 0: a headless display
    black_ = Zelv::ZVColorMatch(kBlack);
    white_ = Zelv::ZVColorMatch(kWhite);
    red_ = Zelv::ZVColorMatch(kRed);
    ASSERT_NE(black_, white_);
    ASSERT_NE(red_, black_);
    ASSERT_NE(red_, white_);
  }
  void TearDown() override {
    Misc::TextDC = 0;
    Zelv::ZVEnd();
  }

  // The frame's scene (all red), then the overlay over it.
  void Frame(const std::string& fps) {
    Zelv::ZVClear(0, kRed, 0);
    DrawOverlay(fps);
  }

  uint8_t At(int x, int y) const { return pixels_[y * pitch_ + x]; }

  void Grab() {
    pixels_ = Zelv::ZVGetSurfacePtr(0, &width_, &height_, &pitch_);
    ASSERT_NE(pixels_, nullptr);
    ASSERT_EQ(width_, 640);
    ASSERT_EQ(height_, 480);
  }

  // Width of the read-out's box: the run of black-or-white pixels along the
  // top row from the left edge.
  int BoxWidth() const {
    int x = 0;
    while (x < width_ && (At(x, 0) == black_ || At(x, 0) == white_)) ++x;
    return x;
  }

  int32_t black_ = 0, white_ = 0, red_ = 0;
  const uint8_t* pixels_ = nullptr;
  int32_t width_ = 0, height_ = 0, pitch_ = 0;
};

TEST_F(OverlayRealTest, ReadOutDigitsStandInTheBlackBoxAtTheTopLeft) {
  Frame("88 FPS");
  Grab();
  const int box = BoxWidth();
  ASSERT_GT(box, 20);
  ASSERT_LT(box, 200);

  // Inside the box (one cell, 20 pixels high): only black and white, and
  // white digits in its left part, before " FPS".
  int white_in_box = 0, white_in_digits = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < box; ++x) {
      const uint8_t p = At(x, y);
      ASSERT_TRUE(p == black_ || p == white_) << "at " << x << "," << y;
      if (p == white_) {
        ++white_in_box;
        if (x < box / 3) ++white_in_digits;
      }
    }
  }
  EXPECT_GT(white_in_box, 40);
  EXPECT_GT(white_in_digits, 10);
  // Right of the box, above the first help line, the scene is untouched.
  for (int y = 0; y < 18; ++y) {
    for (int x = box + 2; x < width_; ++x) ASSERT_EQ(At(x, y), red_) << "at " << x << "," << y;
  }
  // The help lines are drawn without a box: white over the scene.
  int help_white = 0, help_black = 0;
  for (int y = 20; y < 60; ++y) {
    for (int x = 0; x < width_; ++x) {
      help_white += At(x, y) == white_;
      help_black += At(x, y) == black_;
    }
  }
  EXPECT_GT(help_white, 200);
  EXPECT_EQ(help_black, 0);
}

TEST_F(OverlayRealTest, TheBoxFollowsTheDigits) {
  Frame("1 FPS");
  Grab();
  const int narrow = BoxWidth();
  std::vector<uint8_t> ones(pixels_, pixels_ + 20 * pitch_);
  Frame("1000 FPS");
  Grab();
  const int wide = BoxWidth();
  EXPECT_GT(wide, narrow + 10);
  Frame("8 FPS");
  Grab();
  // Digits share one advance width even in a proportional face, so one digit
  // for another keeps the box; the pixels inside it change.
  EXPECT_EQ(BoxWidth(), narrow);
  EXPECT_NE(std::vector<uint8_t>(pixels_, pixels_ + 20 * pitch_), ones);
}

TEST_F(OverlayRealTest, EmptyReadOutDrawsNoBox) {
  Frame("");
  Grab();
  EXPECT_EQ(At(0, 0), red_);
  EXPECT_EQ(BoxWidth(), 0);
}

using test_support::HeapInUse;

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

// Each frame makes a context and a font and converts three lines, as the
// demo does; once the faces and glyphs are cached, none of it allocates.
TEST_F(OverlayRealTest, ASteadyFrameAllocatesNothing) {
  if (!test_support::kCountsAllocations)
    GTEST_SKIP() << "the sanitizer's allocator serves every block";
  for (int i = 0; i < 50; ++i) {
    Frame(std::to_string(i % 10) + " FPS");
    Zelv::ZVUpdate(0);
  }
  std::string fps;
  long allocations = 0;
  for (int i = 0; i < 200; ++i) {
    fps.assign(1, static_cast<char>('0' + i % 10));
    fps += " FPS";  // short text stays inside the string: no allocation of the test's
    const long before = test_support::AllocationCount();
    Frame(fps);
    Zelv::ZVUpdate(0);
    allocations += test_support::AllocationCount() - before;
  }
  EXPECT_EQ(allocations, 0);
}

TEST_F(OverlayRealTest, MemoryStaysFlatOverThousandsOfFrames) {
  // Warm-up: faces and glyph caches fill once.
  for (int i = 0; i < 300; ++i) {
    Frame(std::to_string(i) + " FPS");
    Zelv::ZVUpdate(0);
  }
  const size_t heap_before = HeapInUse();
  const long rss_before = ResidentKb();
  for (int i = 0; i < 4000; ++i) {
    Frame(std::to_string(i % 1000) + " FPS");
    Zelv::ZVUpdate(0);
  }
  const size_t heap_after = HeapInUse();
  const long rss_after = ResidentKb();
  const long heap_growth = static_cast<long>(heap_after) - static_cast<long>(heap_before);
  RecordProperty("heap_growth_bytes", std::to_string(heap_growth));
  RecordProperty("rss_growth_kb", std::to_string(rss_after - rss_before));
  EXPECT_LT(heap_growth, 64 * 1024) << heap_before << " -> " << heap_after;
  // A sanitizer's quarantine and shadow memory grow the resident set
  // whatever the code does; there the heap count above is the measure.
  if (!test_support::kUnderSanitizer) {
    EXPECT_LT(rss_after - rss_before, 1024) << rss_before << " kB -> " << rss_after << " kB";
  }
  // Each frame gave its device context back.
  EXPECT_EQ(Misc::TextDC, 0);
  const intptr_t dc = Zelv::ZVGetDC(0);
  EXPECT_NE(dc, 0);
  EXPECT_GE(Zelv::ZVReleaseDC(0, dc), 0);
}

}  // namespace
