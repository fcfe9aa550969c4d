// modelist: shows the display modes that the machine offers, in one window.
// SPDX-License-Identifier: Zlib
#include "modes_window.h"
#include "pf_command_line.h"
#include "pf_window.h"

namespace {
const char kUsage[] =
    "Usage: modelist\n"
    "Shows the display modes that the machine offers, in one window.\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
  const pf::CommandLine line = pf::ParseCommandLine(argc, argv, "modelist", kUsage, {}, false);
  if (line.exit_status >= 0) return line.exit_status;
  int qt_argc = 1;  // the arguments are ours, not the window system's
  if (!pf::InitShown(qt_argc, argv, "modelist")) return 1;
  Form1 form;
  form.Load();
  form.Show();
  return pf::Run();
}
