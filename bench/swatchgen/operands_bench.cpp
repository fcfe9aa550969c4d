// swatchgen with thousands of file names as operands, all in one folder (as
// `swatchgen *.bmp` gives them): each name's existence test and palette file.
// The cost per name must not grow with the number of names.
//   build/bin/swatchgen_bench [--benchmark_filter=...]
// The folder is made under TMPDIR (default /tmp): point it at a tmpfs to
// leave the disk's fsync out of the figure.
// SPDX-License-Identifier: Zlib
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "palette_file.h"
#include "sh_bmp.h"

namespace {

namespace fs = std::filesystem;

void Operands(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string folder = (fs::temp_directory_path() / "swatchgen-bench.XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  std::vector<uint32_t> colours(256);
  for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010203u;
  std::vector<uint8_t> pixels(16 * 16, 7);
  const std::vector<uint8_t> bmp = sh::EncodeBmp8(16, 16, colours.data(), 256, pixels.data());
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back("picture" + std::to_string(100000 + i) + ".bmp");
    std::ofstream(fs::path(folder) / names.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  const fs::path before = fs::current_path();
  fs::current_path(folder);  // operands are relative to the working folder
  std::FILE* null = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    if (Module1::MainFiles(names, null, null) != 0) state.SkipWithError("a name failed");
  }
  std::fclose(null);
  fs::current_path(before);
  fs::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(Operands)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
