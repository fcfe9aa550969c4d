// pf::ListDisplayModes where the display server gives no mode list: the
// current mode of each screen, as Qt sees it. Runs twice: on Qt's offscreen
// platform with four configured screens, and on an X server without the
// XRandR extension (an 800 x 600, 16-bit screen).
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <string>

#include "pf_zelv.h"

namespace {

void ExpectOnlyMode(const std::vector<pf::DisplayModeInfo>& got, size_t i, int32_t width,
                    int32_t height, int32_t depth, double refresh_hz) {
  ASSERT_LT(i, got.size());
  SCOPED_TRACE("mode " + std::to_string(i));
  EXPECT_EQ(got[i].width, width);
  EXPECT_EQ(got[i].height, height);
  EXPECT_EQ(got[i].depth, depth);
  EXPECT_DOUBLE_EQ(got[i].refresh_hz, refresh_hz);
}

// Screens of 640 x 480, 1280 x 1024, 640 x 480 scaled pixels at a pixel
// ratio of 2 (1280 x 960 of its own) and again 640 x 480
// (modes_screens.json); Qt's offscreen screens are 32-bit at 60 Hz.
TEST(DisplayModesScreens, OffscreenListsEachScreensModeOnceLargestFirst) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  ASSERT_EQ(QGuiApplication::screens().size(), 4);
  const auto modes = pf::ListDisplayModes(0);
  ASSERT_EQ(modes.size(), 3u);
  ExpectOnlyMode(modes, 0, 1280, 1024, 32, 60.0);
  ExpectOnlyMode(modes, 1, 1280, 960, 32, 60.0);
  ExpectOnlyMode(modes, 2, 640, 480, 32, 60.0);
}

TEST(DisplayModesScreens, XServerWithoutRandRListsTheScreensMode) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  const auto modes = pf::ListDisplayModes(0);
  ASSERT_EQ(modes.size(), 1u);
  // Qt reports 60 Hz when the server cannot say.
  ExpectOnlyMode(modes, 0, 800, 600, 16, 60.0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
