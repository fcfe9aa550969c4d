// Program folder, file search, tick count, random generator, code page
// conversion. Used by every program and by the binding.
#include "pf_system.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <random>
#include <system_error>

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
  const auto lead = static_cast<unsigned char>(in[0]);
  const bool double_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  if (!double_byte || left < 2) return 1;
  const auto trail = static_cast<unsigned char>(in[1]);
  return (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC) ? 2 : 1;
}

std::string Convert(const char* to, const char* from, const std::string& text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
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
      const size_t skip =
          std::string(from) == "UTF-8" ? Utf8SkipLength(in, in_left) : Cp932SkipLength(in, in_left);
      in += skip;
      in_left -= skip;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string ToAnsi(const std::string& utf8) {
  return Convert("CP932", "UTF-8", utf8);
}
std::string FromAnsi(const std::string& cp932) {
  return Convert("UTF-8", "CP932", cp932);
}

}  // namespace pf
