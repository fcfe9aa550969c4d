// The X error trap of our private connections (see pf_x11_errors.h).
// SPDX-License-Identifier: Zlib
#include "pf_x11_errors.h"

namespace pf {

namespace {
// Xlib has one error handler per process, so the traps form one chain.
XErrorTrap* g_innermost = nullptr;
}  // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(g_innermost) {
  g_innermost = this;
  previous_ = XSetErrorHandler(Note);
}

XErrorTrap::~XErrorTrap() {
  XSetErrorHandler(previous_);
  g_innermost = outer_;
}

bool XErrorTrap::Noted(Display* display) {
  for (const XErrorTrap* trap = g_innermost; trap; trap = trap->outer_) {
    if (trap->display_ == display) return trap->failed_;
  }
  return false;
}

int XErrorTrap::Note(Display* display, XErrorEvent* event) {
  XErrorTrap* outermost = g_innermost;
  for (XErrorTrap* trap = g_innermost; trap; trap = trap->outer_) {
    if (trap->display_ == display) {
      trap->failed_ = true;
      return 0;
    }
    outermost = trap;
  }
  XErrorHandler before = outermost ? outermost->previous_ : nullptr;
  return before ? before(display, event) : 0;
}

}  // namespace pf
