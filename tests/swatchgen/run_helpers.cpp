// Temporary folders, BMP fixtures and process runs for the swatchgen tests.
// SPDX-License-Identifier: Zlib
#include "run_helpers.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sh_bmp.h"

namespace swatchgen_test {

namespace {

void Put32(Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

}  // namespace

Bytes MakeBmp(const BmpSpec& layout) {
  const int32_t full = layout.bit_count <= 8 ? 1 << layout.bit_count : 0;
  const int32_t colours = layout.clr_used != 0 ? layout.clr_used : full;
  const int32_t bits_per_row = layout.width * layout.bit_count;
  const int32_t stride = (bits_per_row + 31) / 32 * 4;
  const int32_t rows = layout.height < 0 ? -layout.height : layout.height;
  const int32_t pixel_bytes = stride * rows;
  const int32_t offset = 14 + layout.info_size + 4 * colours;

  Bytes b(static_cast<size_t>(offset + pixel_bytes), 0);
  sh::BmpFileHeader file;
  file.bfType[0] = layout.type[0];
  file.bfType[1] = layout.type[1];
  file.bfSize = static_cast<int32_t>(b.size());
  file.bfReserved1 = 0x1234;
  file.bfReserved2 = 0x5678;
  file.bfOffBits = offset;
  sh::BmpInfoHeader info;
  info.biSize = layout.info_size;
  info.biWidth = layout.width;
  info.biHeight = layout.height;
  info.biPlanes = 1;
  info.biBitCount = layout.bit_count;
  info.biCompression = layout.compression;
  info.biSizeImage = pixel_bytes;
  info.biXPelsPerMeter = 2835;
  info.biYPelsPerMeter = 3780;
  info.biClrUsed = layout.clr_used;
  info.biClrImportant = 7;
  sh::PutBmpFileHeader(b.data(), file);
  sh::PutBmpInfoHeader(b.data() + sh::kBmpFileHeaderSize, info);
  for (int32_t i = 40; i < layout.info_size; ++i) b[14 + i] = static_cast<uint8_t>(0xA0 + i);
  for (int32_t i = 0; i < colours; ++i) {
    const size_t at = static_cast<size_t>(14 + layout.info_size + 4 * i);
    b[at] = static_cast<uint8_t>(i);              // blue
    b[at + 1] = static_cast<uint8_t>(255 - i);    // green
    b[at + 2] = static_cast<uint8_t>(i * 7 + 3);  // red
    b[at + 3] = static_cast<uint8_t>(i ^ 0x5A);   // reserved, kept as it is
  }
  for (int32_t i = 0; i < pixel_bytes; ++i) b[offset + i] = static_cast<uint8_t>(0xC0 + i);
  if (layout.compression == 1 && layout.bit_count == 8) {
    // A real RLE8 stream: each row as one run, then end of line / bitmap.
    Bytes rle;
    for (int32_t y = 0; y < rows; ++y) {
      rle.insert(rle.end(),
                 {static_cast<uint8_t>(layout.width), static_cast<uint8_t>(y + 1), 0, 0});
    }
    rle.back() = 1;
    b.resize(static_cast<size_t>(offset));
    b.insert(b.end(), rle.begin(), rle.end());
    Put32(b, 2, static_cast<int32_t>(b.size()));
    Put32(b, 34, static_cast<int32_t>(rle.size()));
  }
  return b;
}

Bytes ExpectedPaletteFile(const Bytes& source) {
  Bytes out(1334, 0);
  std::copy_n(source.begin(), std::min<size_t>(source.size(), 1078), out.begin());
  Put32(out, 2, 1334);
  Put32(out, 10, 1078);
  Put32(out, 18, 16);
  Put32(out, 22, 16);
  Put32(out, 30, 0);
  for (int k = 0; k < 256; ++k) out[1078 + k] = static_cast<uint8_t>(k);
  return out;
}

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A hard link where it can be (the program's folder comes from the name it
// was started by, so a link serves as well as a copy), else a copy.
void PlaceCopy(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::remove(to, ec);
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to);
}

}  // namespace

std::optional<User> SecondUser() {
  if (geteuid() != 0) return std::nullopt;
  const passwd* pw = getpwnam("nobody");
  if (!pw) return std::nullopt;
  return User{pw->pw_uid, pw->pw_gid};
}

RunResult RunSwatchgen(const fs::path& folder, const std::string& input,
                       const RunOptions& options) {
  const fs::path exe = folder / "swatchgen";
  PlaceCopy(SWATCHGEN_EXE, exe);
  PlaceCopy(ZPLATFORM_LIB, folder / fs::path(ZPLATFORM_LIB).filename());

  // Standard streams go through files outside the program's folder, so the
  // folder's listing shows only what the program made.
  TempDir io("swatchgen-io");
  const fs::path in_path = io.path() / "in", out_path = io.path() / "out",
                 err_path = io.path() / "err";
  WriteFile(in_path, Bytes(input.begin(), input.end()));

  // For a signal at the prompt: an input that never ends, and standard
  // error read as it comes to see the prompt.
  int in_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if (options.signal_at_prompt != 0 &&
      (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe failed");
  }
  // Made before the fork: the child only calls what a forked copy of a
  // threaded process may.
  std::vector<std::string> words = options.wrapper;
  words.push_back(exe.string());
  words.insert(words.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A process the program leaves behind comes to this one when the program
  // ends, to be waited for below.
  const bool reaper = options.wait_for_leftovers && prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = options.signal_at_prompt != 0
                       ? in_pipe[0]
                       : open(options.stdin_path.value_or(in_path).c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = options.signal_at_prompt != 0
                        ? err_pipe[1]
                        : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(120);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (options.close_stdout) close(1);
    // Before the working folder is entered, which would otherwise stay on
    // the mount below.
    if (options.nosymfollow || !options.binds.empty()) {
      if (unshare(CLONE_NEWNS) != 0 ||
          mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        _exit(kNoMountNamespace);
      }
    }
    if (options.nosymfollow) {
      const char* folder = options.nosymfollow->c_str();
      if (mount(folder, folder, nullptr, MS_BIND, nullptr) != 0 ||
          mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_NOSYMFOLLOW, nullptr) != 0) {
        _exit(kNoMountNamespace);
      }
    }
    for (const auto& [from, onto] : options.binds) {
      if (mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        _exit(kNoMountNamespace);
      }
    }
    if (chdir(options.cwd ? options.cwd->c_str() : "/") != 0) _exit(121);
    if (options.file_size_limit) {
      const rlimit limit{*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
    }
    if (options.uid) {
      // Group first: once the user changes, the group can no longer be set.
      if (setgroups(0, nullptr) != 0 || setgid(options.gid) != 0 || setuid(*options.uid) != 0) {
        _exit(123);
      }
    }
    if (options.c_locale) setenv("LC_ALL", "C", 1);
    // The alarm outlives exec and ends the program by its signal.
    alarm(options.kill_after_seconds);
    if (options.display) {
      setenv("DISPLAY", options.display->c_str(), 1);
      unsetenv("QT_QPA_PLATFORM");
      unsetenv("WAYLAND_DISPLAY");
    } else if (options.hide_display) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  RunResult result;
  if (options.signal_at_prompt != 0) {
    close(in_pipe[0]);
    close(err_pipe[1]);
    bool sent = false;
    char buffer[4096];
    ssize_t n;
    while ((n = read(err_pipe[0], buffer, sizeof buffer)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      result.err.append(buffer, static_cast<size_t>(n));
      if (!sent && result.err.find("] ") != std::string::npos) {
        kill(pid, options.signal_at_prompt);
        sent = true;
      }
    }
    close(err_pipe[0]);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // The caller runs no other child meanwhile: whatever is left was the
  // program's.
  while (reaper && (waitpid(-1, nullptr, 0) > 0 || errno == EINTR)) {
  }
  if (options.signal_at_prompt != 0) {
    close(in_pipe[1]);
  } else {
    result.err = Slurp(err_path);
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = Slurp(out_path);
  // Leave only what the program itself made.
  fs::remove(exe);
  fs::remove(folder / fs::path(ZPLATFORM_LIB).filename());
  return result;
}

}  // namespace swatchgen_test
