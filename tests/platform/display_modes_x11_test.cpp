// pf::ListDisplayModes against a real X server (run under tools/with-xvfb,
// whose one screen is 1024 x 768 at 24 bit). The test adds its own modes to
// the server's output through XRandR, so the expected list is known exactly
// (the server leaves out modes larger than its screen, so none is larger).
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pf_window.h"
#include "pf_zelv.h"

// Last: it brings in Xlib, whose macros clash with the headers above.
#include "../support/added_modes.h"

namespace {

struct Expected {
  int32_t width, height, depth;
  double refresh_hz;
};

void ExpectModes(const std::vector<pf::DisplayModeInfo>& got, const std::vector<Expected>& want) {
  std::string listed;
  for (const auto& m : got)
    listed += std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
              std::to_string(m.depth) + "@" + std::to_string(m.refresh_hz) + " ";
  ASSERT_EQ(got.size(), want.size()) << listed;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("mode " + std::to_string(i));
    EXPECT_EQ(got[i].width, want[i].width);
    EXPECT_EQ(got[i].height, want[i].height);
    EXPECT_EQ(got[i].depth, want[i].depth);
    EXPECT_DOUBLE_EQ(got[i].refresh_hz, want[i].refresh_hz);
  }
}

class DisplayModesX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "display_modes_x11_test";
    static char* argv[] = {name, nullptr};
    pf::Init(argc, argv);
  }
  void SetUp() override {
    if (!pf::HasDisplay()) GTEST_SKIP() << "needs an X server (run through tools/with-xvfb)";
  }
};

TEST_F(DisplayModesX11, PlainServerListsItsOneModeWithoutRate) {
  // The virtual server's mode has no pixel clock, so its rate is unknown.
  ExpectModes(pf::ListDisplayModes(0), {{1024, 768, 24, 0.0}});
}

TEST_F(DisplayModesX11, ModesComeOnceEachLargestFirstWithTheirRates) {
  AddedModes added({
      {"m800x600_60", 800, 600, 40000000, 1056, 628, 0},           // 60.3165 Hz
      {"m640x480_i", 640, 480, 25175000, 800, 525, RR_Interlace},  // two fields a frame
      {"m1024x768_60", 1024, 768, 65000000, 1344, 806, 0},         // 60.0037 Hz
      {"m800x600_75", 800, 600, 49500000, 1056, 625, 0},           // exactly 75 Hz
      {"m320x240_d", 320, 240, 12587500, 400, 525, RR_DoubleScan},
      {"m800x600_60b", 800, 600, 40000000, 1056, 628, 0},  // same mode, other name
      {"m1024x600", 1024, 600, 49000000, 1344, 625, 0},    // 58.333 Hz
      {"m1024x768_0", 1024, 768, 0, 0, 0, 0},              // same as the server's own
      {"m800x600_56", 800, 600, 36000000, 1024, 625, 0},   // exactly 56.25 Hz
  });
  ASSERT_TRUE(added.ok());
  ExpectModes(pf::ListDisplayModes(0), {
                                           {1024, 768, 24, 60.0},
                                           {1024, 768, 24, 0.0},
                                           {1024, 600, 24, 58.33},
                                           {800, 600, 24, 75.0},
                                           {800, 600, 24, 60.32},
                                           {800, 600, 24, 56.25},
                                           {640, 480, 24, 119.88},
                                           {320, 240, 24, 29.97},
                                       });
}

int g_test_handler_calls = 0;
int CountingHandler(Display*, XErrorEvent*) {
  ++g_test_handler_calls;
  return 0;
}

TEST_F(DisplayModesX11, QueryLeavesTheProcesssXErrorHandlerInPlace) {
  const XErrorHandler before = XSetErrorHandler(CountingHandler);
  EXPECT_EQ(pf::ListDisplayModes(0).size(), 1u);
  // Errors of other connections still reach the handler set before the
  // query, not one left behind by it.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  g_test_handler_calls = 0;
  XDestroyWindow(other, 0x7FFFFFF0);  // no such window: BadWindow
  XSync(other, False);
  XCloseDisplay(other);
  EXPECT_EQ(g_test_handler_calls, 1);
  XSetErrorHandler(before);
}

TEST_F(DisplayModesX11, RemovedModesAreGoneAndRepeatedCallsAgree) {
  {
    AddedModes added({{"m1024x768_75", 1024, 768, 78750000, 1312, 800, 0}});
    ASSERT_TRUE(added.ok());
    ASSERT_EQ(pf::ListDisplayModes(0).size(), 2u);
  }
  // Nothing of an earlier query is kept: the list follows the server.
  ExpectModes(pf::ListDisplayModes(0), {{1024, 768, 24, 0.0}});
  ExpectModes(pf::ListDisplayModes(0), {{1024, 768, 24, 0.0}});
}

}  // namespace
