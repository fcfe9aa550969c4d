// Helpers for the swatchgen tests: temporary folders, tiny BMP fixtures made
// in memory, the palette file a source must give, and whole runs of the real
// program in a folder of its own.
// SPDX-License-Identifier: Zlib
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/temp_files.h"

namespace swatchgen_test {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::Listing;
using test_support::ReadFile;
using test_support::WriteFile;

// A fresh folder, removed with everything in it at the end of the test.
class TempDir : public test_support::TempDir {
 public:
  explicit TempDir(const std::string& tag = "swatchgen") : test_support::TempDir(tag) {}
};

struct BmpSpec {
  int32_t info_size = 40;  // 40, 108 or 124
  int32_t width = 3;
  int32_t height = 2;  // negative: top-down
  int16_t bit_count = 8;
  int32_t compression = 0;  // 1: RLE8
  int32_t clr_used = 0;     // 0: 2^bit_count colours (up to 256)
  char type[2] = {'B', 'M'};
};

// A BMP whose header fields, colours and pixels are all distinct, so that a
// moved, swapped or dropped byte shows in the palette file. The reserved
// fields and the longer headers' extra bytes are non-zero on purpose.
Bytes MakeBmp(const BmpSpec& layout);

// The palette file that `source` must give: its bytes 0-1077 (zero behind a
// short source) with the size, offset, width, height and compression set,
// then the pixel bytes 0..255.
Bytes ExpectedPaletteFile(const Bytes& source);

struct RunResult {
  int status = -1;  // exit status, or -1 when ended by a signal
  std::string out;  // standard output: the message box's text
  std::string err;  // standard error: input box and message box titles
};

struct RunOptions {
  std::optional<fs::path> cwd;              // working folder; "/" when not given
  std::optional<uint64_t> file_size_limit;  // RLIMIT_FSIZE in bytes
  bool hide_display = true;                 // console dialogs
  std::optional<std::string> display;       // DISPLAY for Qt's X platform
  // LC_ALL=C, so that failure descriptions are strerror()'s in the test.
  // Off for the X server: Qt then sets a title that X clients cannot match.
  bool c_locale = true;
  unsigned kill_after_seconds = 30;  // a run that hangs on a dialog ends
  std::optional<uid_t> uid;          // run as this user (and `gid`); needs root
  gid_t gid = 0;
  std::optional<fs::path> stdin_path;  // standard input from here instead of `input`
  bool close_stdout = false;           // the program starts with standard output closed
  // When not 0: standard input stays open and empty, and this signal is sent
  // once the console input box has shown its prompt.
  int signal_at_prompt = 0;
  // Operands: the program runs with these file names instead of its dialogs.
  std::vector<std::string> args;
  // A command that runs the program (strace and its options, say).
  std::vector<std::string> wrapper;
  // Extra environment for the program.
  std::vector<std::pair<std::string, std::string>> env;
  // When set: in a mount namespace of its own, this folder is bound onto
  // itself with nosymfollow, so that the kernel refuses to follow any link
  // in it. A run that cannot set that up (not root, an old kernel) exits
  // with kNoMountNamespace without starting the program.
  std::optional<fs::path> nosymfollow;
  // In a mount namespace of its own (as for `nosymfollow`): each first path
  // bound onto the second, as `mount --bind` does.
  std::vector<std::pair<fs::path, fs::path>> binds;
  // Return only once every process the program left behind has ended too
  // (a helper that outlives a killed program, say). The caller must have no
  // other child running.
  bool wait_for_leftovers = false;
};

constexpr int kNoMountNamespace = 124;

// The user "nobody" and its group, to act as a second user when the tests
// run as root; nothing otherwise.
struct User {
  uid_t uid;
  gid_t gid;
};
std::optional<User> SecondUser();

// Links or copies swatchgen and libzplatform.so into `folder` (so that the program's
// folder is `folder`) and runs it with `input` on standard input.
RunResult RunSwatchgen(const fs::path& folder, const std::string& input,
                       const RunOptions& options = {});

}  // namespace swatchgen_test
