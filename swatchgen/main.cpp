// swatchgen, the palette file maker: the whole program is Module1::Main, or
// Module1::MainFiles when file names are given.
// SPDX-License-Identifier: Zlib
#include <clocale>
#include <cstdio>

#include "palette_file.h"
#include "pf_command_line.h"

namespace {
const char kUsage[] =
    "Usage: swatchgen [FILE...]\n"
    "Writes a 16 x 16 palette file (NAME.pal) beside each 256-colour BMP FILE,\n"
    "names taken from the working folder; one line per file, on stdout when it\n"
    "was written and on stderr when not. Exit status 0 when every file was\n"
    "written, 1 otherwise. Without FILE, asks for the name in a dialog\n"
    "(proposing the first *.bmp in the program's folder) and reports in a\n"
    "message box.\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n";
}  // namespace

int main(int argc, char** argv) {
  // Failure descriptions in the user's own language.
  std::setlocale(LC_ALL, "");
  const pf::CommandLine line = pf::ParseCommandLine(argc, argv, "swatchgen", kUsage, {}, true);
  if (line.exit_status >= 0) return line.exit_status;
  if (line.operands.empty()) return Module1::Main();
  return Module1::MainFiles(line.operands, stdout, stderr);
}
