// How fast the shape routines fill, headless: ZVFillRect and ZVFillCircle
// beside a plain byte loop writing the same pixels through ZVGetSurfacePtr
// (kept a byte loop: the compiler may not turn it into memset or vectors),
// and lines and circle outlines for scale. Run with
//   zelv_shapes_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
// and compare the medians of one run.
// SPDX-License-Identifier: Zlib
#include <benchmark/benchmark.h>

#include <cstdint>

#include "zelv_api.h"

namespace {

void Start() {
  ZVInit(1, 0);
}

// Arg: the side of the square filled on the 640 x 480 surface 0 (480 for
// the most it holds).
void BM_FillRect(benchmark::State& state) {
  Start();
  const int32_t side = static_cast<int32_t>(state.range(0));
  int32_t colour = 0;
  for (auto _ : state) {
    ZVFillRect(0, 7, 0, side, side, colour);
    colour = (colour + 1) & 255;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * side * side);
  ZVEnd();
}
BENCHMARK(BM_FillRect)->Arg(16)->Arg(64)->Arg(480);

__attribute__((noinline, optimize("no-tree-loop-distribute-patterns", "no-tree-vectorize"))) void
ByteLoop(uint8_t* p, int32_t pitch, int32_t x, int32_t side, uint8_t v) {
  for (int32_t y = 0; y < side; ++y) {
    uint8_t* row = p + static_cast<std::ptrdiff_t>(y) * pitch + x;
    for (int32_t i = 0; i < side; ++i) row[i] = v;
  }
}

void BM_FillRectByteLoop(benchmark::State& state) {
  Start();
  const int32_t side = static_cast<int32_t>(state.range(0));
  int32_t pitch = 0;
  uint8_t* p = ZVGetSurfacePtr(0, nullptr, nullptr, &pitch);
  uint8_t colour = 0;
  for (auto _ : state) {
    ByteLoop(p, pitch, 7, side, colour++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * side * side);
  ZVEnd();
}
BENCHMARK(BM_FillRectByteLoop)->Arg(16)->Arg(64)->Arg(480);

// A disc of radius Arg, rows by memset; its pixels are about pi r^2.
void BM_FillCircle(benchmark::State& state) {
  Start();
  const int32_t r = static_cast<int32_t>(state.range(0));
  int32_t colour = 0;
  for (auto _ : state) {
    ZVFillCircle(0, 320, 240, r, colour);
    colour = (colour + 1) & 255;
    benchmark::ClobberMemory();
  }
  ZVEnd();
}
BENCHMARK(BM_FillCircle)->Arg(8)->Arg(64)->Arg(239);

void BM_DrawCircle(benchmark::State& state) {
  Start();
  const int32_t r = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    ZVDrawCircle(0, 320, 240, r, 15);
    benchmark::ClobberMemory();
  }
  ZVEnd();
}
BENCHMARK(BM_DrawCircle)->Arg(8)->Arg(64)->Arg(239);

// 100 lines a frame fanning out from the centre, to every side.
void BM_DrawLines(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      const int32_t x = i < 50 ? i * 13 : 639, y = i < 50 ? 479 : (i - 50) * 9;
      ZVDrawLine(0, 320, 240, x, y, i);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 100);
  ZVEnd();
}
BENCHMARK(BM_DrawLines);

// A line whose ends lie at the ends of int32_t: only what shows costs time.
void BM_DrawFarLine(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    ZVDrawLine(0, INT32_MIN, INT32_MIN + 7, INT32_MAX, INT32_MAX - 3, 15);
    benchmark::ClobberMemory();
  }
  ZVEnd();
}
BENCHMARK(BM_DrawFarLine);

}  // namespace

BENCHMARK_MAIN();
