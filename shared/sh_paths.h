// The program's folder, paths joined, and files found by name pattern: how
// the programs and the binding find their neighbours and swatchgen its
// pictures.
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>
#include <vector>

namespace sh {

// Folder of the running executable (from /proc/self/exe), without a
// trailing '/' unless it is the root folder "/".
std::string ProgramFolder();

// Joins a folder and a name with one '/' ("/" + "a" gives "/a").
std::string JoinPath(const std::string& folder, const std::string& name);

// True when `name` matches `pattern`: '*' any run, '?' one character, letter
// case counts. A name starting with '.' matches only a pattern starting
// with '.'.
bool MatchPattern(const std::string& pattern, const std::string& name);

// Names (without folder) of the ordinary files in `folder` that match
// `pattern`, in byte order of the names (the same on every machine, unlike
// the order the folder lists them). Folders never match.
// Throws std::system_error when the folder cannot be read.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);

}  // namespace sh
