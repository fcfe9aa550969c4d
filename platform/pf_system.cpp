// Program folder, file search, reading and replacing files, console text,
// tick count, random generator, code page conversion. Used by every program, the binding
// and libzelv.so.
// SPDX-License-Identifier: Zlib
#include "pf_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "pf_sjis.h"

namespace pf {

std::string ProgramFolder() {
  // readlink gives no length up front: grow until the path fits.
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return ".";
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      break;
    }
    buf.resize(buf.size() * 2);
  }
  // An executable replaced while it runs reads as "/path/prog (deleted)"; the
  // folder part is still right.
  const size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : buf.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

namespace {

// Bytes in the UTF-8 character that starts at `s` (1 for a stray byte), so
// that '?' stands for one character of a Japanese name, not one byte.
size_t CharLength(const char* s) {
  const unsigned char lead = static_cast<unsigned char>(*s);
  size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  for (size_t i = 1; i < len; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  }
  return len;
}

bool MatchFrom(const char* p, const char* s) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '?') {
      ++p;
      s += CharLength(s);
    } else if (*p && *p != '*' && *p == *s) {
      ++p;
      ++s;
    } else if (*p == '*') {
      star = p++;
      resume = s;
    } else if (star) {
      p = star + 1;
      resume += CharLength(resume);
      s = resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

}  // namespace

bool MatchPattern(const std::string& pattern, const std::string& name) {
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
  return MatchFrom(pattern.c_str(), name.c_str());
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  const std::string path = folder.empty() ? "." : folder;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), closedir);
  if (!dir) throw std::system_error(errno, std::generic_category(), folder);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (!entry) {
      if (errno != 0) throw std::system_error(errno, std::generic_category(), folder);
      break;
    }
    const std::string name = entry->d_name;
    if (!MatchPattern(pattern, name)) continue;
    // stat, not the entry's type: a link to an ordinary file counts as one.
    struct stat st {};
    if (stat(JoinPath(folder, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

[[noreturn]] void ThrowErrno(const std::string& path) {
  throw std::system_error(errno, std::generic_category(), path);
}

// Closes a descriptor at the end of its scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// A write past a file-size limit must come back as EFBIG, to be reported,
// not end the program by signal.
class IgnoreFileSizeSignal {
 public:
  IgnoreFileSizeSignal() { old_ = std::signal(SIGXFSZ, SIG_IGN); }
  ~IgnoreFileSizeSignal() { std::signal(SIGXFSZ, old_); }
  IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
  IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

 private:
  void (*old_)(int);
};

// SIGTERM and SIGINT wait while the new file takes the old one's name, so
// that no handler and no default action runs between the two steps.
class HoldTerminationSignals {
 public:
  HoldTerminationSignals() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGINT);
    pthread_sigmask(SIG_BLOCK, &held, &old_);
  }
  ~HoldTerminationSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HoldTerminationSignals(const HoldTerminationSignals&) = delete;
  HoldTerminationSignals& operator=(const HoldTerminationSignals&) = delete;

 private:
  sigset_t old_;
};

void WriteAll(int fd, const std::vector<uint8_t>& bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path);
    }
    if (n == 0) throw std::system_error(ENOSPC, std::generic_category(), path);
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int OpenOrdinaryFile(const std::string& path) {
  // Without waiting: a FIFO would hold the program until some writer came,
  // and a terminal or device could feed it without end.
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) ThrowErrno(path);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  if (!S_ISREG(st.st_mode)) {
    throw std::system_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category(), path);
  }
  return fd.release();
}

std::vector<uint8_t> ReadFileStart(const std::string& path, size_t max_bytes) {
  Fd fd(OpenOrdinaryFile(path));
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  // Room for what the file holds now, not for the most a caller takes: a
  // file that grows meanwhile gets more as it comes.
  std::vector<uint8_t> bytes(std::min(max_bytes, static_cast<size_t>(st.st_size)));
  size_t done = 0;
  while (done < max_bytes) {
    if (done == bytes.size()) bytes.resize(std::min(max_bytes, std::max<size_t>(4096, 2 * done)));
    const ssize_t n = read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(path);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

namespace {

// A file-size limit is checked before the first byte: a write that stopped
// at the limit would leave old and new bytes mixed in a file written in place.
void CheckFileSizeLimit(size_t size, const std::string& path) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      size > limit.rlim_cur) {
    throw std::system_error(EFBIG, std::generic_category(), path);
  }
}

// Extended attributes, an access ACL among them: a new file would not carry
// them, so a file that has any is written in place.
bool HasAttributes(int fd) {
  return flistxattr(fd, nullptr, 0) > 0;
}

std::string ProcPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A short random name for a hidden file: short, so that it fits wherever the
// file's own name does.
std::string TemporaryName() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 generator(std::random_device{}());
  std::string name = ".";
  for (int i = 0; i < 8; ++i) name += kChars[generator() % (sizeof kChars - 1)];
  return name + ".tmp";
}

// The hidden file of the fallback, removed by SIGTERM or SIGINT before the
// signal goes on to whatever handled it before (a default action ends the
// process; the platform's handler ends its dialogs).
volatile std::sig_atomic_t g_named_armed = 0;
int g_named_folder = -1;
char g_named_name[32];
struct sigaction g_old_actions[2];

int SignalSlot(int sig) {
  return sig == SIGTERM ? 0 : 1;
}

void RemoveNamedTemporary(int sig) {
  if (g_named_armed) {
    unlinkat(g_named_folder, g_named_name, 0);
    g_named_armed = 0;
  }
  sigaction(sig, &g_old_actions[SignalSlot(sig)], nullptr);
  raise(sig);  // delivered once this handler returns, to the handler before it
}

// The new file while it is written: unnamed (O_TMPFILE) where the file system
// has that, so that no kill can leave it behind; elsewhere a short hidden
// name, removed on SIGTERM and SIGINT. ZELV_NO_TMPFILE=1 forces the named
// way, as a file system without O_TMPFILE would.
class NewFile {
 public:
  // In the folder open on `folder`, with `mode` for the umask and a default
  // ACL to work on. fd() < 0 with errno set when it cannot be made.
  NewFile(int folder, mode_t mode) : folder_(folder) {
    if (!EnvOn("ZELV_NO_TMPFILE")) {
      fd_ = Fd(openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
      if (fd_.get() >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return;
    }
    MakeNamed(mode);
  }
  ~NewFile() { Disarm(); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_.get(); }

  // Gives the written file the name `name` in its folder. `replace`: over
  // what is there; else EEXIST when the name is taken (by anything, a
  // dangling link included). Returns 0 or an errno value.
  int Publish(const std::string& name, bool replace) {
    if (fsync(fd_.get()) != 0) return errno;
    HoldTerminationSignals hold;
    if (named_.empty()) {
      if (!replace) return LinkTo(name.c_str());
      std::string temporary;
      int error = EEXIST;
      for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        temporary = TemporaryName();
        error = LinkTo(temporary.c_str());
      }
      if (error != 0) return error;
      if (renameat(folder_, temporary.c_str(), folder_, name.c_str()) != 0) {
        error = errno;
        unlinkat(folder_, temporary.c_str(), 0);
        return error;
      }
      return 0;
    }
    // A termination signal already took the named file away.
    if (!g_named_armed) return EINTR;
    int result = 0;
    if (replace) {
      if (renameat(folder_, named_.c_str(), folder_, name.c_str()) != 0) result = errno;
    } else if (renameat2(folder_, named_.c_str(), folder_, name.c_str(), RENAME_NOREPLACE) != 0) {
      result = errno;
      if (result == EINVAL || result == ENOSYS) {
        // No such rename here: a plain one, unless the name is taken.
        struct stat st {};
        result = fstatat(folder_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0   ? EEXIST
                 : renameat(folder_, named_.c_str(), folder_, name.c_str()) != 0 ? errno
                                                                                 : 0;
      }
    }
    if (result == 0) {
      named_.clear();
      g_named_armed = 0;
    }
    return result;
  }

 private:
  int LinkTo(const char* name) {
    return linkat(AT_FDCWD, ProcPath(fd_.get()).c_str(), folder_, name, AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
  }

  void MakeNamed(mode_t mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string name = TemporaryName();
      {
        HoldTerminationSignals hold;
        fd_ = Fd(openat(folder_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode));
        if (fd_.get() < 0) {
          if (errno == EEXIST) continue;
          return;
        }
        named_ = name;
        Arm();
      }
      return;
    }
  }

  // Called with the termination signals held.
  void Arm() {
    std::snprintf(g_named_name, sizeof g_named_name, "%s", named_.c_str());
    g_named_folder = folder_;
    g_named_armed = 1;
    struct sigaction action {};
    action.sa_handler = RemoveNamedTemporary;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT}) {
      struct sigaction& old = g_old_actions[SignalSlot(sig)];
      sigaction(sig, nullptr, &old);
      // An ignored signal (a background job's SIGINT) stays ignored.
      if (old.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
    }
    armed_ = true;
  }

  void Disarm() {
    if (!armed_) return;
    HoldTerminationSignals hold;
    if (g_named_armed && !named_.empty()) unlinkat(folder_, named_.c_str(), 0);
    g_named_armed = 0;
    for (int sig : {SIGTERM, SIGINT}) {
      struct sigaction current {};
      sigaction(sig, nullptr, &current);
      if (current.sa_handler == RemoveNamedTemporary) {
        sigaction(sig, &g_old_actions[SignalSlot(sig)], nullptr);
      }
    }
    armed_ = false;
  }

  int folder_;
  Fd fd_;
  std::string named_;  // the fallback's name until it is published
  bool armed_ = false;
};

// Writes `bytes` over the start of the open file and cuts it there: the
// file keeps its owner, group, mode, attributes and every hard link.
void WriteInPlace(int fd, const std::vector<uint8_t>& bytes, const std::string& path) {
  // Room for the whole first, where the file system can promise it: a full
  // disk then leaves the old bytes as they were.
  if (fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP) {
    ThrowErrno(path);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) ThrowErrno(path);
  WriteAll(fd, bytes, path);
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) ThrowErrno(path);
  if (fsync(fd) != 0) ThrowErrno(path);
}

// The folder that holds the file open on `fd`, and its name there, from the
// name the kernel gives the descriptor; nothing when that name no longer
// leads to the same file (moved, removed, or in another mount namespace).
struct Place {
  Fd folder;
  std::string name;
};

std::optional<Place> PlaceOf(int fd, const struct stat& st) {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink(ProcPath(fd).c_str(), path.data(), path.size());
    if (n <= 0) return std::nullopt;
    if (static_cast<size_t>(n) < path.size()) {
      path.resize(static_cast<size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos) return std::nullopt;
  Place place{
      Fd(open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      path.substr(slash + 1)};
  struct stat there {};
  if (place.folder.get() < 0 ||
      fstatat(place.folder.get(), place.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      there.st_dev != st.st_dev || there.st_ino != st.st_ino) {
    return std::nullopt;
  }
  return place;
}

// Replaces the ordinary file open for writing on `fd`.
void ReplaceOpenFile(int fd, const struct stat& old, const std::string& path,
                     const std::vector<uint8_t>& bytes) {
  // A new file would leave the other hard links with the old bytes, and
  // would carry none of the attributes.
  if (old.st_nlink > 1 || HasAttributes(fd)) return WriteInPlace(fd, bytes, path);
  std::optional<Place> place = PlaceOf(fd, old);
  if (!place) return WriteInPlace(fd, bytes, path);
  NewFile fresh(place->folder.get(), 0600);
  if (fresh.fd() < 0) {
    // A folder the caller may not write holds files the caller may.
    if (errno == EACCES || errno == EPERM) return WriteInPlace(fd, bytes, path);
    ThrowErrno(path);
  }
  // A new file would belong to the caller (and the folder's group), or take
  // the folder's default ACL: the file keeps its identity instead.
  struct stat made {};
  if (fstat(fresh.fd(), &made) != 0) ThrowErrno(path);
  if (made.st_uid != old.st_uid || made.st_gid != old.st_gid || HasAttributes(fresh.fd())) {
    return WriteInPlace(fd, bytes, path);
  }
  if (fchmod(fresh.fd(), old.st_mode & 07777) != 0) ThrowErrno(path);
  WriteAll(fresh.fd(), bytes, path);
  if (const int error = fresh.Publish(place->name, true)) {
    throw std::system_error(error, std::generic_category(), path);
  }
}

// Opens the existing file as a plain write would (O_WRONLY, links followed
// by the kernel, with every check it makes on the way), without waiting on a
// FIFO's other end. Only ordinary files are written.
Fd OpenExisting(const std::string& path, int extra_flags, struct stat& st) {
  Fd fd(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags, 0666));
  if (fd.get() < 0) return fd;
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  if (!S_ISREG(st.st_mode)) throw std::system_error(EINVAL, std::generic_category(), path);
  return fd;
}

}  // namespace

void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  IgnoreFileSizeSignal ignore_size_signal;
  CheckFileSizeLimit(bytes.size(), path);
  // A name that appears or goes while we work sends us round again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st {};
    Fd existing = OpenExisting(path, 0, st);
    if (existing.get() >= 0) return ReplaceOpenFile(existing.get(), st, path, bytes);
    if (errno != ENOENT) ThrowErrno(path);

    // Nothing there: a new file, made whole before it gets the name. The
    // folder is the one the name itself leads to.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Fd dir(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) ThrowErrno(path);
    // 0666: the umask and the folder's default ACL decide, as for any new file.
    NewFile fresh(dir.get(), 0666);
    if (fresh.fd() < 0) ThrowErrno(path);
    WriteAll(fresh.fd(), bytes, path);
    const int error = fresh.Publish(name, false);
    if (error == 0) return;
    if (error != EEXIST) throw std::system_error(error, std::generic_category(), path);

    struct stat entry {};
    if (fstatat(dir.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(entry.st_mode)) {
      // A link that leads nowhere: a plain write makes the file it names,
      // where the kernel allows that (not through another's link in a
      // sticky folder, say).
      existing = OpenExisting(path, O_CREAT, st);
      if (existing.get() < 0) ThrowErrno(path);
      return ReplaceOpenFile(existing.get(), st, path, bytes);
    }
  }
  throw std::system_error(EEXIST, std::generic_category(), path);
}

namespace {

// Bytes in the well-formed UTF-8 character at `at`, 0 when the bytes there
// are not one (a stray continuation byte, a cut or overlong sequence, a
// surrogate, a code point past U+10FFFF).
size_t Utf8Length(const std::string& text, size_t at) {
  auto in = [&](size_t k, unsigned lo, unsigned hi) {
    if (k >= text.size()) return false;
    const auto c = static_cast<unsigned char>(text[k]);
    return c >= lo && c <= hi;
  };
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return in(at + 1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
    return in(at + 1, lo, hi) && in(at + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
    return in(at + 1, lo, hi) && in(at + 2, 0x80, 0xBF) && in(at + 3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string ConsoleText(const std::string& text, bool line_breaks) {
  static const char kHex[] = "0123456789abcdef";
  auto escape = [&](std::string& out, unsigned char c) {
    out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
  };
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (line_breaks && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      i += 2;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      escape(out, c);
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      const size_t length = Utf8Length(text, i);
      const bool c1 = c == 0xC2 && length == 2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      if (length == 0) {
        // A byte that is no character: some terminals take 0x9B alone for
        // the start of a control sequence.
        escape(out, c);
      } else if (c1) {
        // U+0080 to U+009F, the C1 controls, in UTF-8.
        escape(out, c);
        escape(out, static_cast<unsigned char>(text[i + 1]));
      } else {
        out.append(text, i, length);
      }
      i += length == 0 ? 1 : length;
      continue;
    }
    ++i;
  }
  return out;
}

bool EnvOn(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}

uint32_t GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator(12345u);
  return generator;
}
}  // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  RandomizeWith(static_cast<uint32_t>(now ^ (now >> 32)));
}

void RandomizeWith(uint32_t seed) {
  Generator().seed(seed);
}

float Rnd() {
  // 24 random bits times 2^-24: exactly representable, and always below 1.
  return static_cast<float>(Generator()() >> 8) * (1.0f / 16777216.0f);
}

namespace {

// Bytes to pass over for one bad character: the whole sequence its lead byte
// starts, but never a following byte that cannot belong to it.
size_t Utf8SkipLength(const char* in, size_t left) {
  const auto lead = static_cast<unsigned char>(in[0]);
  const size_t len = lead >= 0xC2 && lead <= 0xDF   ? 2
                     : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                    : 1;
  size_t skip = 1;
  while (skip < len && skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
  return skip;
}

size_t Cp932SkipLength(const char* in, size_t left) {
  if (!IsSjisLeadByte(static_cast<uint8_t>(in[0])) || left < 2) return 1;
  return IsSjisTrailByte(static_cast<uint8_t>(in[1])) ? 2 : 1;
}

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// The iconv descriptor of one direction, opened at its first use in each
// thread and kept: opening one takes a dozen allocations, and the demo
// converts three lines a frame.
iconv_t Descriptor(bool from_utf8) {
  struct Held {
    iconv_t cd = kNoDescriptor;
    ~Held() {
      if (cd != kNoDescriptor) iconv_close(cd);
    }
  };
  thread_local Held to_ansi, from_ansi;
  Held& held = from_utf8 ? to_ansi : from_ansi;
  if (held.cd == kNoDescriptor) {
    held.cd = from_utf8 ? iconv_open("CP932", "UTF-8") : iconv_open("UTF-8", "CP932");
  }
  return held.cd;
}

// `text` converted into `out`, whose room is reused.
void Convert(bool from_utf8, const std::string& text, std::string& out) {
  out.clear();
  const iconv_t cd = Descriptor(from_utf8);
  if (cd == kNoDescriptor) {
    out = text;
    return;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  char buf[256];
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  while (in_left > 0) {
    char* dst = buf;
    size_t dst_left = sizeof buf;
    const size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A character the target lacks, or a broken sequence: one '?' for it,
      // then go on after the offending input byte sequence.
      out.push_back('?');
      const size_t skip = from_utf8 ? Utf8SkipLength(in, in_left) : Cp932SkipLength(in, in_left);
      in += skip;
      in_left -= skip;
    }
  }
}

}  // namespace

std::string ToAnsi(const std::string& utf8) {
  std::string out;
  Convert(true, utf8, out);
  return out;
}
void ToAnsi(const std::string& utf8, std::string& out) {
  Convert(true, utf8, out);
}
std::string FromAnsi(const std::string& cp932) {
  std::string out;
  Convert(false, cp932, out);
  return out;
}

}  // namespace pf
