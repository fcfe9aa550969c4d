// The command line as Linux users expect it of every program: --help,
// --version, the program's own options, and errors on stderr. Called first
// by each program's main(), before the window system starts.
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pf {

struct CommandLine {
  std::vector<std::string> options;   // the program's own options that were given
  std::vector<std::string> operands;  // the other arguments, in order
  int exit_status = -1;               // 0 or more: end the program now with it

  bool Has(std::string_view option) const;
};

// Reads argv. --help prints `usage` on stdout and --version the program's
// name and version, both with exit status 0. An option that is neither these
// nor one of `known`, or an operand where `takes_operands` is false, prints
// one line on stderr, "PROGRAM: ...", with exit status 2. "--" ends the
// options; "-" alone is an operand.
CommandLine ParseCommandLine(int argc, char** argv, const char* program, const char* usage,
                             const std::vector<std::string_view>& known, bool takes_operands);

// This system's version, as --version prints it.
const char* Version();

}  // namespace pf
