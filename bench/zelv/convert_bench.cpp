// The present's palette conversion alone (zelv/zv_convert.cpp): a 640 x 480
// frame into a screen image at factor 1 (windowed) and 2 (full screen), with
// every loop this CPU can run, beside a memcpy of the bytes the image takes.
// Two images take turns, as the X11 frame view's two MIT-SHM images do.
// SPDX-License-Identifier: Zlib
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zv_cpu.h"

namespace {

constexpr int kW = 640, kH = 480;

// Source frame, palette and two 64-byte aligned images for `scale`.
struct Frame {
  explicit Frame(int scale) : scale(scale) {
    std::mt19937 rng(9);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    for (auto& t : table) t = rng() & 0xFFFFFF;
    for (auto& image : images) {
      image = static_cast<uint32_t*>(std::aligned_alloc(64, Bytes()));
      std::memset(image, 0, Bytes());
    }
  }
  ~Frame() {
    for (auto* image : images) std::free(image);
  }
  std::size_t Bytes() const { return std::size_t{kW} * kH * scale * scale * 4; }
  zv::Conversion For(int turn) const {
    return {src.data(), kW, nullptr, 0, images[turn], kW * scale, kW, kH, scale, table};
  }
  int scale;
  std::vector<uint8_t> src = std::vector<uint8_t>(kW * kH);
  uint32_t table[256];
  uint32_t* images[2];
};

void BM_Convert(benchmark::State& state, zv::ConvertLoop loop) {
  const Frame f(static_cast<int>(state.range(0)));
  int turn = 0;
  for (auto _ : state) {
    loop(f.For(turn));
    benchmark::ClobberMemory();
    turn ^= 1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.Bytes()));
}

// The reference: the image's bytes copied from the other image.
void BM_CopyImage(benchmark::State& state) {
  const Frame f(static_cast<int>(state.range(0)));
  int turn = 0;
  for (auto _ : state) {
    std::memcpy(f.images[turn], f.images[turn ^ 1], f.Bytes());
    benchmark::ClobberMemory();
    turn ^= 1;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.Bytes()));
}
BENCHMARK(BM_CopyImage)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

const bool registered = [] {
  // Each level's loop that is its own, with either kind of store.
  const zv::ConvertLoop* last = nullptr;
  for (int i = 0; i < zv::kCpuLevelCount; ++i) {
    const zv::PixelLoops& loops = zv::LoopsFor(static_cast<zv::CpuLevel>(i));
    if (static_cast<int>(loops.level) != i) break;
    const zv::ConvertLoop* whole = loops.present.whole;
    if (last && whole[0] == last[0]) continue;
    last = whole;
    for (const char* stores : {"plain", "stream"}) {
      const std::string name =
          std::string("BM_Convert/") + zv::LevelName(loops.level) + "/" + stores;
      benchmark::RegisterBenchmark(name.c_str(), BM_Convert, whole[stores[0] == 's'])
          ->Arg(1)
          ->Arg(2)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
