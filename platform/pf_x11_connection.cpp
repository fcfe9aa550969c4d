// Qt's X connection and the extension probe (see pf_x11_connection.h).
#include <QGuiApplication>

// Xlib's macros (Bool, Status, None) clash with Qt's headers: it comes last.
#include "pf_x11_connection.h"

namespace pf {

Display* QtXDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

bool ServerHasExtension(Display* display, const char* name) {
  int opcode = 0, event_base = 0, error_base = 0;
  return XQueryExtension(display, name, &opcode, &event_base, &error_base);
}

}  // namespace pf
