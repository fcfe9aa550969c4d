// The shared command-line handling of the three programs (pf_command_line.h).
// SPDX-License-Identifier: Zlib
#include "pf_command_line.h"

#include <algorithm>
#include <cstdio>

namespace pf {

bool CommandLine::Has(std::string_view option) const {
  return std::find(options.begin(), options.end(), option) != options.end();
}

const char* Version() {
  return ZELV_VERSION;
}

namespace {

// The options and operands come back empty with exit status 2, so the caller ends at once; the
// message is e.g. "PROG: unknown option '-x' (see PROG --help)".
CommandLine Refuse(const char* program, const char* what, const std::string& argument) {
  std::fprintf(stderr, "%s: %s '%s' (see %s --help)\n", program, what, argument.c_str(), program);
  CommandLine refused;
  refused.exit_status = 2;
  return refused;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv, const char* program, const char* usage,
                             const std::vector<std::string_view>& known, bool takes_operands) {
  CommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "-" alone is an operand, and so is every argument after "--", including a second "--".
    const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (!is_option) {
      if (!takes_operands) return Refuse(program, "unexpected argument", arg);
      line.operands.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help") {
      std::fputs(usage, stdout);
      line.exit_status = 0;
      return line;
    } else if (arg == "--version") {
      std::printf("%s %s\n", program, Version());
      line.exit_status = 0;
      return line;
    } else if (std::find(known.begin(), known.end(), arg) != known.end()) {
      // A repeated option is stored again; Has only asks whether it is present.
      line.options.push_back(arg);
    } else {
      return Refuse(program, "unknown option", arg);
    }
  }
  return line;
}

}  // namespace pf
