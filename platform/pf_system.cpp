// Program folder, file search, reading and replacing files, console text,
// tick count, random generator, code page conversion. Used by every program, the binding
// and libzelv.so.
#include "pf_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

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
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Closes and removes the temporary file unless the rename took it.
class TempFile {
 public:
  // Hidden, and named after the file it is to replace.
  TempFile(const std::string& folder, const std::string& name)
      : path_(folder + "." + name + ".XXXXXX") {
    fd_ = mkostemp(path_.data(), O_CLOEXEC);
    created_ = fd_ >= 0;
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    // A failed mkostemp leaves some name in path_ that may be another's file.
    if (created_ && !renamed_) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int Close() {
    const int r = close(fd_);
    fd_ = -1;
    return r;
  }
  void Renamed() { renamed_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  bool renamed_ = false;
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

std::vector<uint8_t> ReadFileStart(const std::string& path, size_t max_bytes) {
  // Without waiting: a FIFO would hold the program until some writer came,
  // and a terminal or device could feed it without end.
  Fd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) ThrowErrno(path);
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) ThrowErrno(path);
  if (!S_ISREG(st.st_mode)) {
    throw std::system_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::generic_category(), path);
  }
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

// The file that writing to `path` would reach: through a symbolic link, the
// file it names, so that the link stays. A link that leads nowhere is
// refused, as is a plain write through it to a folder that is not there.
std::string WriteTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) ThrowErrno(path);
  std::string target = real;
  std::free(real);
  return target;
}

// Writes `bytes` over the start of the open file and cuts it there: the
// file keeps its owner, group, mode and every hard link.
void WriteInPlace(int fd, const std::vector<uint8_t>& bytes, const std::string& path) {
  // Room for the whole first, where the file system can promise it: a full
  // disk or a size limit then leaves the old bytes as they were.
  if (fallocate(fd, 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP) {
    ThrowErrno(path);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) ThrowErrno(path);
  WriteAll(fd, bytes, path);
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) ThrowErrno(path);
  if (fsync(fd) != 0) ThrowErrno(path);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string target = WriteTarget(path);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

  // The rename must change nothing that a plain write could not: an existing
  // file that the caller may not write is refused as opening it would be
  // ("Permission denied"), and it is opened without waiting on a FIFO's
  // other end. Only ordinary files are replaced.
  Fd existing(open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (existing.get() < 0 && errno != ENOENT) ThrowErrno(path);
  struct stat old {};
  if (existing.get() >= 0) {
    if (fstat(existing.get(), &old) != 0) ThrowErrno(path);
    if (!S_ISREG(old.st_mode)) throw std::system_error(EINVAL, std::generic_category(), path);
  }

  IgnoreFileSizeSignal ignore_size_signal;
  TempFile temp(folder, name);
  if (temp.fd() < 0) {
    // A folder the caller may not write holds files the caller may.
    if (existing.get() >= 0 && (errno == EACCES || errno == EPERM)) {
      return WriteInPlace(existing.get(), bytes, path);
    }
    ThrowErrno(path);
  }
  if (existing.get() >= 0) {
    // A new file would belong to the caller (and the folder's group) and
    // leave the file's other hard links with the old bytes: the file keeps
    // its identity instead.
    struct stat fresh {};
    if (fstat(temp.fd(), &fresh) != 0) ThrowErrno(path);
    if (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid || old.st_nlink > 1) {
      return WriteInPlace(existing.get(), bytes, path);
    }
  }
  // A replaced file keeps its permissions; a new one gets what the umask allows.
  const mode_t mode = existing.get() >= 0 ? old.st_mode & 07777 : NewFileMode();
  if (fchmod(temp.fd(), mode) != 0) ThrowErrno(path);
  WriteAll(temp.fd(), bytes, path);
  // On disk before the rename, so that a crash leaves the old file or the
  // new one, never an empty one.
  if (fsync(temp.fd()) != 0) ThrowErrno(path);
  if (temp.Close() != 0) ThrowErrno(path);
  if (rename(temp.path().c_str(), target.c_str()) != 0) ThrowErrno(path);
  temp.Renamed();
}

std::string ConsoleText(const std::string& text, bool line_breaks) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (line_breaks && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F, the C1 controls, in UTF-8.
      const auto next = static_cast<unsigned char>(text[++i]);
      out += {'\\', 'x', 'c', '2', '\\', 'x', kHex[next >> 4], kHex[next & 15]};
    } else {
      out.push_back(static_cast<char>(c));
    }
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
