// Peak memory and time of reading a picture file into a sprite
// (ZVLoadBitmap, then ZVCreateSprite of its size) for BMP and PNG of each
// depth at several sizes, and for the hostile shapes that cost the most: a
// small picture with a long tail, a 1-bit picture with half its rows.
// Each load runs in a child process of its own that dlopens the library
// (two builds' libraries share sonames, so one process holds one); after
// ZVInit the child gives back its free heap, resets its resident high-water
// mark (/proc/self/clear_refs) and reports the mark after the load less the
// resident memory before it: the load's own peak. Rounds alternate between
// this build's library and, given --other, another build's (an older
// commit's); the medians are printed with their ratio (other / this).
//   zelv_picture_bench [--other OTHER/bin/libzelv.so] [--rounds N] [--quick]
// Not a test: it asserts nothing and is never run by CTest.
// SPDX-License-Identifier: Zlib
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "png_maker.h"
#include "sh_bmp.h"
#include "zelv_api.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A BMP of `bits` a pixel, `rows_present` of its rows there (bottom first),
// then `tail` bytes of anything.
Bytes Bmp(int width, int height, int bits, int rows_present, std::size_t tail) {
  const std::size_t table = bits <= 8 ? (4u << bits) : 0;
  const std::size_t offset = 14 + 40 + table;
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  Bytes b(offset + stride * rows_present + tail);
  sh::BmpFileHeader file;
  file.bfType[0] = 'B';
  file.bfType[1] = 'M';
  file.bfSize = static_cast<int32_t>(std::min<std::size_t>(b.size(), INT32_MAX));
  file.bfOffBits = static_cast<int32_t>(offset);
  sh::BmpInfoHeader info;
  info.biSize = 40;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = static_cast<int16_t>(bits);
  sh::PutBmpFileHeader(b.data(), file);
  sh::PutBmpInfoHeader(b.data() + 14, info);
  for (std::size_t i = 0; i < table / 4; ++i)
    sh::bmp_detail::Put(b.data() + 54 + 4 * i, i * 0x010203u, 3);
  for (std::size_t i = offset; i < offset + stride * rows_present; ++i)
    b[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  return b;
}

Bytes Png(int width, int height, int depth, int type) {
  test_support::PngPicture p;
  p.width = static_cast<uint32_t>(width), p.height = static_cast<uint32_t>(height);
  p.depth = depth, p.color_type = type;
  const std::size_t n = static_cast<std::size_t>(width) * height * p.Channels();
  p.samples.resize(n);
  const uint32_t top = (1u << depth) - 1;
  for (std::size_t i = 0; i < n; ++i)
    p.samples[i] = static_cast<uint16_t>((i * 2654435761u >> 13) & top);
  if (type == 3) {
    for (uint32_t i = 0; i <= top; ++i)
      p.plte.insert(p.plte.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(i * 7)});
  }
  return test_support::MakePng(p);
}

struct Case {
  std::string name;
  fs::path file;
  std::size_t file_bytes = 0;
  int width = 0, height = 0;
};

struct Result {
  bool loaded = false;
  long peak_kib = 0;
  double ms = 0;
};

// A "Vm...:" line of /proc/self/status, in KiB.
long StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  }
  return -1;
}

// Loads `file` with the library at `library` in a child; its peak and time.
Result Measure(const std::string& library, const fs::path& file) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) _exit(3);
    auto init = reinterpret_cast<int32_t (*)(int32_t, intptr_t)>(dlsym(lib, "ZVInit"));
    auto load =
        reinterpret_cast<intptr_t (*)(const char*, int32_t*, int32_t*)>(dlsym(lib, "ZVLoadBitmap"));
    auto sprite = reinterpret_cast<int32_t (*)(int32_t, intptr_t, int32_t, int32_t)>(
        dlsym(lib, "ZVCreateSprite"));
    auto free_bitmap = reinterpret_cast<int32_t (*)(intptr_t)>(dlsym(lib, "ZVFreeBitmap"));
    if (!init || !load || !sprite || !free_bitmap || init(1, 0) != 0) _exit(4);
    malloc_trim(0);
    const int clear = open("/proc/self/clear_refs", O_WRONLY);
    if (clear < 0 || write(clear, "5", 1) != 1) _exit(6);
    close(clear);
    const long before = StatusKib("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    int32_t w = 0, h = 0;
    const intptr_t bitmap = load(file.c_str(), &w, &h);
    bool ok = bitmap > 0 && sprite(1, bitmap, w, h) == 0;
    if (bitmap > 0) free_bitmap(bitmap);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double out[3] = {ok ? 1.0 : 0.0, ms, static_cast<double>(StatusKib("VmHWM:") - before)};
    if (write(fds[1], out, sizeof out) != sizeof out) _exit(5);
    _exit(0);
  }
  close(fds[1]);
  double in[3] = {0, 0, 0};
  const bool got = read(fds[0], in, sizeof in) == sizeof in;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.loaded = got && in[0] != 0;
  r.ms = in[1];
  r.peak_kib = static_cast<long>(in[2]);
  return r;
}

template <typename T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string other;
  int rounds = 5;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--other" && i + 1 < argc) {
      other = argv[++i];
    } else if (a == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--quick") {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: %s [--other OTHER/libzelv.so] [--rounds N] [--quick]\n",
                   argv[0]);
      return 2;
    }
  }
  char pattern[] = "/tmp/zelv-picture-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const fs::path dir = pattern;
  std::vector<Case> cases;
  auto add = [&](const std::string& name, int w, int h, const Bytes& bytes) {
    Case c{name, dir / (std::to_string(cases.size()) + (bytes[0] == 'B' ? ".bmp" : ".png")),
           bytes.size(), w, h};
    std::ofstream(c.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    cases.push_back(c);
  };
  const std::vector<int> sides = quick ? std::vector<int>{1024} : std::vector<int>{1024, 4096};
  for (int side : sides) {
    for (int bits : {1, 4, 8, 24, 32})
      add("BMP " + std::to_string(bits) + "-bit", side, side, Bmp(side, side, bits, side, 0));
    for (int depth : {1, 8})
      add("PNG indexed " + std::to_string(depth) + "-bit", side, side, Png(side, side, depth, 3));
    add("PNG RGB", side, side, Png(side, side, 8, 2));
    add("PNG RGBA", side, side, Png(side, side, 8, 6));
  }
  if (!quick) {
    add("BMP 1-bit, half its rows", 4096, 4096, Bmp(4096, 4096, 1, 2048, 0));
    add("BMP 8-bit 8192 x 8192", 8192, 8192, Bmp(8192, 8192, 8, 8192, 0));
  }
  add("BMP 16 x 16 with a 64 MiB tail", 16, 16, Bmp(16, 16, 8, 16, std::size_t{64} << 20));

  const std::string mine = ZELV_LIBRARY;
  std::vector<std::string> libraries = {mine};
  if (!other.empty()) libraries.push_back(other);
  std::printf("Peak memory of the load (MiB) and time (ms), medians of %d rounds%s\n", rounds,
              other.empty() ? "" : "; this build, then --other's, and their ratio");
  std::printf("%-32s %11s %9s %9s %9s", "picture", "size", "file MiB", "surf MiB", "peak");
  if (!other.empty()) std::printf(" %9s %7s", "other", "ratio");
  std::printf(" %9s", "ms");
  if (!other.empty()) std::printf(" %9s %7s", "other", "ratio");
  std::printf("\n");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::vector<std::vector<long>> peaks(libraries.size());
    std::vector<std::vector<double>> times(libraries.size());
    std::vector<bool> loaded(libraries.size(), true);
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t l = 0; l < libraries.size(); ++l) {  // A B A B ...
        const Result res = Measure(libraries[l], c.file);
        loaded[l] = loaded[l] && res.loaded;
        peaks[l].push_back(res.peak_kib);
        times[l].push_back(res.ms);
      }
    }
    const double mib = 1024.0 * 1024.0;
    std::printf("%-32s %5d x %-5d %9.1f %9.1f", c.name.c_str(), c.width, c.height,
                c.file_bytes / mib, static_cast<double>(c.width) * c.height / mib);
    auto peak = [&](std::size_t l) { return std::max(0L, Median(peaks[l])) / 1024.0; };
    auto cell = [&](std::size_t l, double v) {
      if (!loaded[l]) return std::string("refused");
      char s[32];
      std::snprintf(s, sizeof s, "%.1f", v);
      return std::string(s);
    };
    std::printf(" %9s", cell(0, peak(0)).c_str());
    if (libraries.size() > 1) {
      std::printf(" %9s", cell(1, peak(1)).c_str());
      if (loaded[0] && loaded[1] && peak(0) > 0) {
        std::printf(" %7.2f", peak(1) / peak(0));
      } else {
        std::printf(" %7s", "-");
      }
    }
    std::printf(" %9s", cell(0, Median(times[0])).c_str());
    if (libraries.size() > 1) {
      std::printf(" %9s", cell(1, Median(times[1])).c_str());
      if (loaded[0] && loaded[1] && Median(times[0]) > 0) {
        std::printf(" %7.2f", Median(times[1]) / Median(times[0]));
      } else {
        std::printf(" %7s", "-");
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  fs::remove_all(dir);
  return 0;
}
