// The smaller surface routines: memory modes and losses,
// duplicated and filled surfaces, keys read back, copied clip rectangles,
// the show-window setting headless, the pixel format and the drawing
// object that does not exist here; and their refusals.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zelv_fixture.h"

namespace {

using zelv_test::Headless;
using zelv_test::Paint;
using zelv_test::Pixels;

using SurfaceRoutinesTest = Headless;

// 7 x 5 distinct indices: a copy that is shifted, flipped or cut shows.
uint8_t Picture(int x, int y) {
  return static_cast<uint8_t>(10 + 7 * y + x);
}

TEST_F(SurfaceRoutinesTest, SurfacesMadeInSystemMemoryKeepTheirPixelsThroughALoss) {
  EXPECT_EQ(ZVGetMemoryMode(), ZV_MEMORY_VIDEO);
  ASSERT_EQ(ZVCreateSurface(1, 4, 3), ZV_OK);
  ASSERT_EQ(ZVSetMemoryMode(ZV_MEMORY_SYSTEM), ZV_OK);
  EXPECT_EQ(ZVGetMemoryMode(), ZV_MEMORY_SYSTEM);
  ASSERT_EQ(ZVCreateSurface(2, 4, 3), ZV_OK);
  ASSERT_EQ(ZVDuplicateSurface(3, 1), ZV_OK);  // made now: kept, whatever its source
  ASSERT_EQ(ZVCreateSurface(4, 4, 3), ZV_OK);
  ASSERT_EQ(ZVSetMemoryMode(ZV_MEMORY_VIDEO), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(4, 4, 3), ZV_OK);  // made again in video memory: lost
  for (int32_t n = 1; n <= 4; ++n) Paint(n, [n](int, int) { return 40 + n; });

  ASSERT_EQ(ZVTestForceLoss(), ZV_OK);
  EXPECT_EQ(Pixels(1), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(Pixels(2), std::vector<uint8_t>(12, 42));
  EXPECT_EQ(Pixels(3), std::vector<uint8_t>(12, 43));
  EXPECT_EQ(Pixels(4), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(ZVRestore(), 2);  // only the two in video memory
}

TEST_F(SurfaceRoutinesTest, MemoryModeStartsAgainWithTheLibrary) {
  ASSERT_EQ(ZVSetMemoryMode(ZV_MEMORY_SYSTEM), ZV_OK);
  ASSERT_EQ(ZVEnd(), ZV_OK);
  ASSERT_EQ(ZVInit(1, 0), ZV_OK);
  EXPECT_EQ(ZVGetMemoryMode(), ZV_MEMORY_VIDEO);
}

TEST_F(SurfaceRoutinesTest, DuplicateCopiesPixelsKeyAndClipAndStandsAlone) {
  ASSERT_EQ(ZVCreateSurface(1, 7, 5), ZV_OK);
  Paint(1, Picture);
  ASSERT_EQ(ZVSetColorKey(1, Picture(3, 3)), ZV_OK);
  ASSERT_EQ(ZVSetClipRect(1, 1, 2, 5, 4), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 30, 30), ZV_OK);  // replaced, size and all
  ASSERT_EQ(ZVSetColorKey(2, 1), ZV_OK);

  ASSERT_EQ(ZVDuplicateSurface(2, 1), ZV_OK);
  const std::vector<uint8_t> original = Pixels(1);
  int32_t w = 0, h = 0;
  ASSERT_NE(ZVGetSurfacePtr(2, &w, &h, nullptr), nullptr);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(Pixels(2), original);
  EXPECT_EQ(ZVGetColorKey(2), Picture(3, 3));

  // The copy's clip rectangle: a fill through a blit lands only inside it.
  ASSERT_EQ(ZVCreateSurface(3, 7, 5), ZV_OK);
  ASSERT_EQ(ZVFillMemory(3, 200), ZV_OK);
  ASSERT_EQ(ZVBitBlt(2, 0, 0, 7, 5, 3, 0, 0, 1), ZV_OK);
  const std::vector<uint8_t> got = Pixels(2);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool inside = x >= 1 && x < 5 && y >= 2 && y < 4;
      ASSERT_EQ(got[y * 7 + x], inside ? 200 : Picture(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(Pixels(1), original);  // the source is left alone

  // The back buffer can be a source.
  ASSERT_EQ(ZVFillMemory(0, 77), ZV_OK);
  ASSERT_EQ(ZVDuplicateSurface(4, 0), ZV_OK);
  EXPECT_EQ(Pixels(4), std::vector<uint8_t>(640 * 480, 77));
}

TEST_F(SurfaceRoutinesTest, DuplicateOntoAPinnedSurfaceIsRefusedAndLeavesItWhole) {
  ASSERT_EQ(ZVCreateSurface(1, 3, 3), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 2, 2), ZV_OK);
  Paint(2, [](int, int) { return 9; });
  ASSERT_EQ(ZVLock(2), ZV_OK);
  EXPECT_EQ(ZVDuplicateSurface(2, 1), ZV_ERR_BUSY);
  ASSERT_EQ(ZVUnlock(2), ZV_OK);
  const intptr_t dc = ZVGetDC(2);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(ZVDuplicateSurface(2, 1), ZV_ERR_BUSY);
  EXPECT_EQ(Pixels(2), std::vector<uint8_t>(4, 9));
  ASSERT_EQ(ZVReleaseDC(2, dc), ZV_OK);
  EXPECT_EQ(ZVDuplicateSurface(2, 1), ZV_OK);
}

TEST_F(SurfaceRoutinesTest, ColourKeyReadsBackAsItsIndex) {
  ASSERT_EQ(ZVCreateSurface(1, 2, 2), ZV_OK);
  EXPECT_EQ(ZVGetColorKey(1), ZV_ERR_NO_KEY);
  EXPECT_EQ(ZVGetColorKey(0), ZV_ERR_NO_KEY);
  for (const int32_t key : {0, 7, 255}) {
    ASSERT_EQ(ZVSetColorKey(1, key), ZV_OK);
    EXPECT_EQ(ZVGetColorKey(1), key);
  }
  ASSERT_EQ(ZVColorMatch(0xFF00FF), 13);  // magenta in the default palette
  ASSERT_EQ(ZVSetColorKey(1, -1), ZV_OK);
  ASSERT_EQ(ZVColorMatch(0xFFFFFF), 15);  // a later match does not move the key
  EXPECT_EQ(ZVGetColorKey(1), 13);
  ASSERT_EQ(ZVCreateSurface(1, 2, 2), ZV_OK);
  EXPECT_EQ(ZVGetColorKey(1), ZV_ERR_NO_KEY);  // a surface made again has none
}

TEST_F(SurfaceRoutinesTest, CopiedClipRectangleIsCutToTheDestination) {
  ASSERT_EQ(ZVCreateSurface(1, 20, 20), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 10, 6), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(3, 20, 20), ZV_OK);
  ASSERT_EQ(ZVFillMemory(3, 50), ZV_OK);
  struct Case {
    const char* what;
    int32_t left, top, right, bottom;                      // set on surface 1
    int32_t want_left, want_top, want_right, want_bottom;  // what surface 2 then lets through
  };
  const Case cases[] = {
      {"inside both", 2, 1, 7, 4, 2, 1, 7, 4},
      {"beyond the smaller destination", 5, 3, 18, 18, 5, 3, 10, 6},
      {"wholly outside the destination", 12, 8, 18, 18, 0, 0, 0, 0},
      {"empty", 4, 4, 4, 9, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ZVSetClipRect(1, c.left, c.top, c.right, c.bottom), ZV_OK);
    ASSERT_EQ(ZVFillMemory(2, 0), ZV_OK);
    EXPECT_EQ(ZVCopyClipRect(2, 1), ZV_OK);
    ASSERT_EQ(ZVBitBlt(2, 0, 0, 10, 6, 3, 0, 0, 1), ZV_OK);
    const std::vector<uint8_t> got = Pixels(2);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside =
            x >= c.want_left && x < c.want_right && y >= c.want_top && y < c.want_bottom;
        ASSERT_EQ(got[y * 10 + x], inside ? 50 : 0) << x << "," << y;
      }
    }
  }
}

TEST_F(SurfaceRoutinesTest, FillMemoryWritesTheIndexOverTheWholeSurface) {
  ASSERT_EQ(ZVCreateSurface(1, 17, 3), ZV_OK);  // a row shorter than its pitch
  ASSERT_EQ(ZVSetClipRect(1, 2, 1, 4, 2), ZV_OK);
  for (const int32_t index : {0, 1, 200, 255}) {
    EXPECT_EQ(ZVFillMemory(1, index), ZV_OK);
    EXPECT_EQ(Pixels(1), std::vector<uint8_t>(51, static_cast<uint8_t>(index)));
  }
}

TEST_F(SurfaceRoutinesTest, PixelFormatAndDrawingObject) {
  EXPECT_EQ(ZVGetPixelFormat(), 8);
  EXPECT_EQ(ZVGetDDPtr(), 0);
}

TEST_F(SurfaceRoutinesTest, FramesAreStillMadeWhileKeptOffTheWindow) {
  ASSERT_EQ(ZVFillMemory(0, 15), ZV_OK);  // white
  ASSERT_EQ(ZVSetShowWindow(0), ZV_OK);
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  const uint32_t* frame = ZVTestPresentedFrame(nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame[0], 0xFFFFFFu);
  const int32_t presents = ZVTestPresentCount();
  EXPECT_EQ(ZVSetShowWindow(1), ZV_OK);  // shows the last frame again
  EXPECT_EQ(ZVTestPresentCount(), presents + 1);
  EXPECT_EQ(ZVSetShowWindow(-1), ZV_OK);  // already shown: nothing to catch up
  EXPECT_EQ(ZVTestPresentCount(), presents + 1);
}

// Each refusal names its error and leaves the surfaces as they were.
TEST_F(SurfaceRoutinesTest, BadArgumentsAreRefusedAndChangeNothing) {
  ASSERT_EQ(ZVCreateSurface(1, 3, 2), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(2, 5, 4), ZV_OK);
  Paint(1, [](int x, int y) { return 1 + x + 3 * y; });
  Paint(2, [](int x, int y) { return 100 + x + 5 * y; });
  const std::vector<uint8_t> one = Pixels(1), two = Pixels(2);
  struct Case {
    std::string what;
    std::function<int32_t()> call;
    int32_t want;
  };
  std::vector<Case> cases = {
      {"memory mode -1", [] { return ZVSetMemoryMode(-1); }, ZV_ERR_BAD_ARGUMENT},
      {"memory mode 2", [] { return ZVSetMemoryMode(2); }, ZV_ERR_BAD_ARGUMENT},
      {"memory mode INT32_MIN", [] { return ZVSetMemoryMode(INT32_MIN); }, ZV_ERR_BAD_ARGUMENT},
      {"duplicate onto surface 0", [] { return ZVDuplicateSurface(0, 1); }, ZV_ERR_BAD_SURFACE},
      {"duplicate onto itself", [] { return ZVDuplicateSurface(1, 1); }, ZV_ERR_BAD_ARGUMENT},
      {"duplicate of no surface", [] { return ZVDuplicateSurface(2, 9); }, ZV_ERR_BAD_SURFACE},
      {"fill index -1", [] { return ZVFillMemory(1, -1); }, ZV_ERR_BAD_ARGUMENT},
      {"fill index 256", [] { return ZVFillMemory(1, 256); }, ZV_ERR_BAD_ARGUMENT},
      {"copy clip from no surface", [] { return ZVCopyClipRect(1, 9); }, ZV_ERR_BAD_SURFACE},
      {"copy clip to no surface", [] { return ZVCopyClipRect(9, 1); }, ZV_ERR_BAD_SURFACE},
  };
  // 9 is in range but not made: a source or a target that is not there, yet
  // a duplicate may make it.
  for (const int32_t n : {-1, 256, INT32_MIN, INT32_MAX, 9}) {
    const std::string at = " " + std::to_string(n);
    if (n != 9) {
      cases.push_back(
          {"duplicate onto" + at, [n] { return ZVDuplicateSurface(n, 1); }, ZV_ERR_BAD_SURFACE});
    }
    cases.push_back(
        {"duplicate from" + at, [n] { return ZVDuplicateSurface(2, n); }, ZV_ERR_BAD_SURFACE});
    cases.push_back({"get key of" + at, [n] { return ZVGetColorKey(n); }, ZV_ERR_BAD_SURFACE});
    cases.push_back({"fill" + at, [n] { return ZVFillMemory(n, 0); }, ZV_ERR_BAD_SURFACE});
    cases.push_back(
        {"copy clip from" + at, [n] { return ZVCopyClipRect(1, n); }, ZV_ERR_BAD_SURFACE});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.want);
    EXPECT_EQ(Pixels(1), one);
    EXPECT_EQ(Pixels(2), two);
    EXPECT_EQ(ZVGetMemoryMode(), ZV_MEMORY_VIDEO);
  }
}

}  // namespace
