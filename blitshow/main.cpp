// blitshow, the sprite demo: one window whose first timer tick runs the
// frame loop; the program ends when the window is gone.
// SPDX-License-Identifier: Zlib
#include <cstdlib>

#include "demo_window.h"
#include "pf_command_line.h"
#include "pf_window.h"

namespace {
const char kUsage[] =
    "Usage: blitshow [--windowed]\n"
    "The sprite demo: 300 bouncing sprites over a scrolling background.\n"
    "Keys: Z sprite size, X palette animation, V background, C scatter, Esc quit.\n"
    "\n"
    "  --windowed  a 640 x 480 window instead of full screen (as ZELV_WINDOWED=1)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
  const pf::CommandLine line =
      pf::ParseCommandLine(argc, argv, "blitshow", kUsage, {"--windowed"}, false);
  if (line.exit_status >= 0) return line.exit_status;
  // The graphics library reads the setting when the window starts it.
  if (line.Has("--windowed")) setenv("ZELV_WINDOWED", "1", 1);
  int qt_argc = 1;  // the arguments are ours, not the window system's
  if (!pf::InitShown(qt_argc, argv, "blitshow")) return 1;
  Form1 form;
  form.Load();
  return pf::Run();
}
