// The platform's plain services: the program's folder, file search by name
// pattern, the tick count, the random generator and the ANSI code page.
// Called by the programs and the binding; no window system needed.
#pragma once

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

}  // namespace pf
