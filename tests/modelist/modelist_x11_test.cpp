// The lister's window with the real libzelv.so on a real X server (run
// under tools/with-xvfb, one 1024 x 768 screen at 24 bit): the lines that
// ZVEnumDisplayMode writes for the server's modes, and its answer to handles
// that are not list boxes.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QListWidget>
#include <string>
#include <vector>

#include "modes_window.h"
#include "sh_handles.h"
#include "zelv_binding.h"

// Last: it brings in Xlib, whose macros clash with the headers above.
#include "../support/added_modes.h"

namespace {

std::vector<std::string> Items(const pf::ListBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
  return items;
}

class ModelistX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "modelist_x11_test";
    static char* argv[] = {name, nullptr};
    pf::Init(argc, argv);
  }
  void SetUp() override {
    if (!pf::HasDisplay()) GTEST_SKIP() << "needs an X server (run through tools/with-xvfb)";
  }
};

TEST_F(ModelistX11, ListsTheServersOneModeWithoutStartingTheLibrary) {
  Form1 form;
  form.Load();
  form.Show();
  pf::DoEvents();
  // The virtual server's mode has no pixel clock: no rate to show.
  EXPECT_EQ(Items(form.List1), std::vector<std::string>{"1024 x 768  24 bit"});
  // The listing took nothing that ZVEnd would have to give back: the
  // library was never started.
  EXPECT_LT(Zelv::ZVEnd(), 0);
  form.Close();
}

TEST_F(ModelistX11, EachModeIsOneLineLargestFirst) {
  AddedModes added({
      {"m800x600_60", 800, 600, 40000000, 1056, 628, 0},
      {"m640x480_i", 640, 480, 25175000, 800, 525, RR_Interlace},
      {"m1024x768_60", 1024, 768, 65000000, 1344, 806, 0},
      {"m800x600_75", 800, 600, 49500000, 1056, 625, 0},
      {"m800x600_50", 800, 600, 33489984, 1056, 628, 0},  // exactly 50.5 Hz
      {"m800x600_60b", 800, 600, 40000000, 1056, 628, 0},
      {"m320x240_d", 320, 240, 12587500, 400, 525, RR_DoubleScan},
  });
  ASSERT_TRUE(added.ok());
  Form1 form;
  form.Load();
  EXPECT_EQ(Items(form.List1), (std::vector<std::string>{
                                   "1024 x 768  24 bit  60 Hz",
                                   "1024 x 768  24 bit",
                                   "800 x 600  24 bit  75 Hz",
                                   "800 x 600  24 bit  60.32 Hz",
                                   "800 x 600  24 bit  50.5 Hz",
                                   "640 x 480  24 bit  119.88 Hz",
                                   "320 x 240  24 bit  29.97 Hz",
                               }));
  form.Close();
}

TEST_F(ModelistX11, HandlesThatAreNoListBoxAreRefused) {
  Form1 form;
  form.Load();
  ASSERT_EQ(form.List1.Count(), 1);
  intptr_t stale = 0;
  {
    Form1 gone;
    gone.Load();
    stale = gone.List1.hWnd();
    gone.Close();
  }
  const intptr_t not_lists[] = {0, 1, -1, 0x12345678, form.hWnd(), stale};
  for (intptr_t handle : not_lists) {
    SCOPED_TRACE(handle);
    EXPECT_LT(Zelv::ZVEnumDisplayMode(form.hWnd(), handle), 0);
  }
  EXPECT_EQ(form.List1.Count(), 1);
  // A second listing into the same box appends: the library never clears it.
  EXPECT_EQ(Zelv::ZVEnumDisplayMode(0, form.List1.hWnd()), 1);
  EXPECT_EQ(Items(form.List1),
            (std::vector<std::string>{"1024 x 768  24 bit", "1024 x 768  24 bit"}));
  form.Close();
}

}  // namespace
