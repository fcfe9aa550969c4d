// Test helper: modes added to the X server's first output through XRandR
// for the life of one object, so a test knows exactly which modes exist.
// Include it after gtest and Qt: Xlib's macros (None, Bool) break them.
// SPDX-License-Identifier: Zlib
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <string>
#include <vector>

// A mode line as a monitor would give it: pixel clock, totals and flags.
struct ModeLine {
  const char* name;
  unsigned width, height;
  unsigned long clock_hz;
  unsigned h_total, v_total;
  unsigned long flags;
};

// Adds modes to the server's first output on a connection of its own and
// takes them away again, so each test starts from the plain server.
class AddedModes {
 public:
  explicit AddedModes(const std::vector<ModeLine>& lines) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    root_ = DefaultRootWindow(display_);
    XRRScreenResources* resources = XRRGetScreenResources(display_, root_);
    if (!resources || resources->noutput < 1) {
      if (resources) XRRFreeScreenResources(resources);
      return;
    }
    output_ = resources->outputs[0];
    XRRFreeScreenResources(resources);
    for (const ModeLine& line : lines) {
      XRRModeInfo info;
      std::memset(&info, 0, sizeof info);
      info.width = line.width;
      info.height = line.height;
      info.dotClock = line.clock_hz;
      info.hTotal = line.h_total;
      info.vTotal = line.v_total;
      info.modeFlags = line.flags;
      std::string name = line.name;
      info.name = name.data();
      info.nameLength = static_cast<unsigned>(name.size());
      const RRMode mode = XRRCreateMode(display_, root_, &info);
      XRRAddOutputMode(display_, output_, mode);
      modes_.push_back(mode);
    }
    XSync(display_, False);
  }
  ~AddedModes() {
    if (!display_) return;
    for (RRMode mode : modes_) {
      XRRDeleteOutputMode(display_, output_, mode);
      XRRDestroyMode(display_, mode);
    }
    XSync(display_, False);
    XCloseDisplay(display_);
  }
  bool ok() const { return display_ && output_ && !modes_.empty(); }

 private:
  Display* display_;
  Window root_ = 0;
  RROutput output_ = 0;
  std::vector<RRMode> modes_;
};
