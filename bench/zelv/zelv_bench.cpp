// How fast libzelv.so draws and presents, headless: a frame like the demo's
// (clear, tiled background under a clip rectangle, 300 keyed 32 x 32
// sprites, present), the present alone, and keyed blits with the plain and
// the faster loop. Arg 1 forces the plain pixel loops.
// SPDX-License-Identifier: Zlib
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "zelv_test.h"

namespace {

// Starts the library with a 64 x 32 sheet on surface 1: a keyed ball on the
// left, a solid tile on the right.
void Start(bool plain) {
  ZVInit(1, 0);
  ZVTestSetCpuLevel(plain ? 0 : 4);  // plain, or the best the CPU has
  ZVCreateSurface(1, 64, 32);
  int32_t w = 0, h = 0, pitch = 0;
  uint8_t* p = ZVGetSurfacePtr(1, &w, &h, &pitch);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int dx = x - 15, dy = y - 15;
      uint8_t v;
      if (x < 32) {
        v = dx * dx + dy * dy <= 14 * 14 ? static_cast<uint8_t>(30 + (x + y) % 100) : 145;
      } else {
        v = static_cast<uint8_t>(3 + (x + y) % 25);
      }
      p[y * pitch + x] = v;
    }
  }
  ZVSetColorKey(1, 145);
}

struct Sprite {
  int32_t x, y;
};

std::vector<Sprite> Sprites() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> xs(-16, 624), ys(-16, 464);
  std::vector<Sprite> sprites(300);
  for (Sprite& s : sprites) s = {xs(rng), ys(rng)};
  return sprites;
}

void BM_DemoFrame(benchmark::State& state) {
  Start(state.range(0) != 0);
  const std::vector<Sprite> sprites = Sprites();
  int scroll = 0;
  for (auto _ : state) {
    ZVRestore();
    ZVClear(0, 0, 0);
    scroll = (scroll + 1) % 32;
    ZVSetClipRect(0, 4, 3, 636, 477);
    for (int x = -scroll; x <= 640; x += 32) {
      for (int y = -scroll; y <= 480; y += 32) ZVBitBlt(0, x, y, 32, 32, 1, 32, 0, 0);
    }
    ZVResetClipRect(0);
    for (const Sprite& s : sprites) ZVBitBlt(0, s.x, s.y, 32, 32, 1, 0, 0, 0);
    ZVUpdate(0);
  }
  ZVEnd();
}
BENCHMARK(BM_DemoFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Present(benchmark::State& state) {
  Start(false);
  int32_t w = 0, h = 0, pitch = 0;
  uint8_t* p = ZVGetSurfacePtr(0, &w, &h, &pitch);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p[y * pitch + x] = static_cast<uint8_t>(x ^ y);
  }
  for (auto _ : state) ZVUpdate(0);
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  ZVEnd();
}
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond);

void BM_PaletteChange(benchmark::State& state) {
  Start(false);
  ZVUpdate(0);
  ZVPaletteEntry entries[256];
  ZVGetPaletteEntries(entries, 0, 256);
  for (auto _ : state) {
    entries[0].red++;
    ZVSetPaletteEntries(entries, 0, 254);
  }
  ZVEnd();
}
BENCHMARK(BM_PaletteChange)->Unit(benchmark::kMicrosecond);

void BM_KeyedSprites(benchmark::State& state) {
  Start(state.range(0) != 0);
  const std::vector<Sprite> sprites = Sprites();
  for (auto _ : state) {
    for (const Sprite& s : sprites) ZVBitBlt(0, s.x, s.y, 32, 32, 1, 0, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * 300);
  ZVEnd();
}
BENCHMARK(BM_KeyedSprites)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpaqueTiles(benchmark::State& state) {
  Start(false);
  for (auto _ : state) {
    for (int x = -16; x <= 640; x += 32) {
      for (int y = -16; y <= 480; y += 32) ZVBitBlt(0, x, y, 32, 32, 1, 32, 0, 1);
    }
  }
  ZVEnd();
}
BENCHMARK(BM_OpaqueTiles)->Unit(benchmark::kMicrosecond);

void BM_StretchDouble(benchmark::State& state) {
  Start(false);
  ZVCreateSurface(2, 128, 64);
  for (auto _ : state) ZVStretchBlt(2, 0, 0, 128, 64, 1, 0, 0, 64, 32, 0);
  ZVEnd();
}
BENCHMARK(BM_StretchDouble)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
