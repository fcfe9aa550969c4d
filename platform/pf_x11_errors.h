// X errors on a private connection of ours: noted instead of ending the
// process (Xlib's default handler exits). Used by the frame view's output
// and by the display-mode query, each for the length of one call.
// SPDX-License-Identifier: Zlib
#pragma once

// Xlib's macros (Bool, Status, None) clash with Qt's headers: include this
// after them.
#include <X11/Xlib.h>

namespace pf {

// While one is in force, errors of its connection are noted; errors of any
// other connection (Qt's own) go on to the handler in force before. Traps
// nest: each restores what it found.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Whether a trap in force on `display` has noted an error. Errors of
  // requests not yet answered count only after an XSync.
  static bool Noted(Display* display);

 private:
  static int Note(Display* display, XErrorEvent* event);

  Display* display_;
  bool failed_ = false;
  XErrorTrap* outer_;
  XErrorHandler previous_;
};

}  // namespace pf
