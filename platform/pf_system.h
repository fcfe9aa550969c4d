// The platform's plain services: the program's folder, file search by name
// pattern, reading and replacing files, text for the console, the tick
// count, the random generator and the ANSI code page.
// Called by the programs and the binding; no window system needed.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Folder of the running executable (from /proc/self/exe), without a
// trailing '/' unless it is the root folder "/".
std::string ProgramFolder();

// Joins a folder and a name with one '/' ("/" + "a" gives "/a").
std::string JoinPath(const std::string& folder, const std::string& name);

// True when `name` matches `pattern`: '*' any run, '?' one character, letter
// case counts. A name starting with '.' matches only a pattern starting with '.'.
bool MatchPattern(const std::string& pattern, const std::string& name);

// Names (without folder) of the ordinary files in `folder` that match
// `pattern`, in byte order of the names (the same on every machine, unlike
// the order the folder lists them). Folders never match.
// Throws std::system_error when the folder cannot be read.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);

// Up to `max_bytes` bytes from the start of the file at `path`; fewer only
// when the file is shorter. Only an ordinary file is read, and opening it
// never waits: a folder is EISDIR, a FIFO or device EINVAL, at once. Throws
// std::system_error when it cannot be read.
std::vector<uint8_t> ReadFileStart(const std::string& path, size_t max_bytes);
// The file at `path` opened for reading as ReadFileStart opens it (ordinary
// files only, never waiting): a descriptor that the caller closes. Throws
// std::system_error.
int OpenOrdinaryFile(const std::string& path);

// `text` fit for a terminal: a control character (C0, DEL, C1; in a file
// name, say) and a byte that is not part of well-formed UTF-8 are shown as an
// escape ("\x1b", "\n", "\t", "\x9b") and never sent raw, so that no name
// can move the cursor, recolour the screen or fake a line.
// `line_breaks` keeps the "\r\n" pairs that a prompt puts between its lines.
std::string ConsoleText(const std::string& text, bool line_breaks = false);

// Milliseconds from a monotonic clock, wrapping at 2^32.
uint32_t GetTickCount();
// Elapsed milliseconds from `base` to `now`, right across the wrap.
inline int32_t TickDiff(uint32_t now, uint32_t base) {
  return static_cast<int32_t>(now - base);
}

// Seeds the generator from the clock; Rnd() yields 0 <= r < 1 (24 bits).
void Randomize();
void RandomizeWith(uint32_t seed);
float Rnd();

// UTF-8 to and from the ANSI code page (CP932, Shift-JIS). Characters that
// CP932 lacks become '?'.
std::string ToAnsi(const std::string& utf8);
std::string FromAnsi(const std::string& cp932);
// The same into `out`, whose room is reused: once it is large enough, a
// conversion allocates nothing.
void ToAnsi(const std::string& utf8, std::string& out);

}  // namespace pf
