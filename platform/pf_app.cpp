// The one application object of the process, and whether a display exists.
// Called first by each program's main(); the dialogs call EnsureApplication.
#include <QApplication>
#include <cstdlib>
#include <cstring>

#include "pf_window.h"

namespace pf {

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && std::strcmp(platform, "offscreen") == 0) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

void Init(int& argc, char** argv) {
  if (QApplication::instance()) return;
  // Without a display, windows still exist (and tests can drive them) on
  // Qt's offscreen platform instead of aborting at start.
  if (!HasDisplay()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

}  // namespace pf
