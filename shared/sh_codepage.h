// UTF-8 text to the ANSI code page (CP932, Shift-JIS) that the text layer
// draws: the demo's overlay lines.
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>

namespace sh {

// `utf8` in CP932. Characters that CP932 lacks, and bytes that are not
// well-formed UTF-8, become '?'.
std::string ToAnsi(const std::string& utf8);
// The same into `out`, whose room is reused: once it is large enough, a
// conversion allocates nothing.
void ToAnsi(const std::string& utf8, std::string& out);

}  // namespace sh
