// Text fit for a terminal: what the console dialogs, swatchgen's reports and
// the library's error details print of names that come from outside.
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>

namespace sh {

// `text` fit for a terminal: a control character (C0, DEL, C1; in a file
// name, say) and a byte that is not part of well-formed UTF-8 are shown as an
// escape ("\x1b", "\n", "\t", "\x9b") and never sent raw, so that no name
// can move the cursor, recolour the screen or fake a line.
// `line_breaks` keeps the "\r\n" pairs that a prompt puts between its lines.
std::string ConsoleText(const std::string& text, bool line_breaks = false);

}  // namespace sh
