// Qt's X connection and the extension probe, for our private connections to
// the same server: the frame view's output and the display-mode query.
#pragma once

// Xlib's macros (Bool, Status, None) clash with Qt's headers: include this
// after them.
#include <X11/Xlib.h>

namespace pf {

// Qt's own Xlib connection, or nullptr (no application object, or a
// platform other than xcb).
Display* QtXDisplay();

// Whether the server has the extension `name`, asked plainly: Xlib's own
// extension lookup complains on standard error about a missing one.
bool ServerHasExtension(Display* display, const char* name);

}  // namespace pf
