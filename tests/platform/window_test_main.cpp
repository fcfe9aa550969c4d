// Starts the one application object before the window system's tests run.
// The offscreen suite never needs a display; the X11 suite runs under Xvfb.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <cstdlib>

#include "pf_window.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifndef X11_SUITE
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
  pf::Init(argc, argv);
  return RUN_ALL_TESTS();
}
