// The input box and the message box. Real Qt dialogs with a display; console
// fallback without one (see HasDisplay in pf_window.h).
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>

namespace pf {

// Returns the answer as typed; Cancel (or end of input on the console) gives "".
// Console: writes title, prompt and default text to stderr, reads one line
// from stdin; an empty line accepts the default text. A line longer than
// 4096 bytes is refused with a message and taken as Cancel.
// After SIGTERM or SIGINT (which also ends a wait in it) it gives "" at once.
std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& default_text);

// One OK button, no icon. Console: the text as one line on stdout.
// Control characters (in a file name, say) reach the console escaped, as
// "\x1b" or "\n". Returns false when the report could not be shown: standard
// output refused it, or SIGTERM or SIGINT came (it opens no box after one).
bool MsgBox(const std::string& text, const std::string& title);

}  // namespace pf
