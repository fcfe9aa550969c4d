// What the effect blits cost, headless: ZVEffectPrepare and ZVEffectEnd
// under an unchanged palette, a half blit whose table must be rebuilt after
// a palette change (the build of one 256 x 256 colour table), the same blit
// with its table current, and a turned 64 x 64 sprite.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "zelv_api.h"

namespace {

// Surface 1: a 64 x 64 sprite keyed on 0; surface 2 the prepared target.
void Start() {
  ZVInit(1, 0);
  ZVCreateSurface(1, 64, 64);
  ZVCreateSurface(2, 640, 480);
  int32_t pitch = 0;
  uint8_t* p = ZVGetSurfacePtr(1, nullptr, nullptr, &pitch);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) p[y * pitch + x] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
  }
  ZVSetColorKey(1, 0);
}

// Both tables are built once before the timing, as a frame before finds them.
void BM_PrepareAndEnd(benchmark::State& state) {
  Start();
  ZVEffectPrepare(2);
  ZVEffectHalfBlt(2, 100, 100, 64, 64, 1, 0, 0);
  ZVEffectAddBlt(2, 100, 100, 64, 64, 1, 0, 0);
  ZVEffectEnd();
  for (auto _ : state) {
    ZVEffectPrepare(2);
    ZVEffectEnd();
  }
  ZVEnd();
}
BENCHMARK(BM_PrepareAndEnd)->Unit(benchmark::kMicrosecond);

// Arg 1 changes one palette entry before each blit, so the table is rebuilt.
void BM_HalfBlt64(benchmark::State& state) {
  Start();
  ZVEffectPrepare(2);
  ZVPaletteEntry entry{0, 0, 0, 0};
  for (auto _ : state) {
    if (state.range(0)) {
      entry.red = static_cast<uint8_t>(entry.red + 1);
      ZVSetPaletteEntries(&entry, 200, 1);
    }
    ZVEffectHalfBlt(2, 100, 100, 64, 64, 1, 0, 0);
  }
  ZVEnd();
}
BENCHMARK(BM_HalfBlt64)->Arg(0)->Arg(1)->ArgName("palette_changed")->Unit(benchmark::kMicrosecond);

void BM_RotateBlt64(benchmark::State& state) {
  Start();
  ZVEffectPrepare(2);
  int32_t angle = 0;
  for (auto _ : state) ZVEffectRotateBlt(2, 100, 100, 1, 0, 0, 64, 64, angle++);
  ZVEnd();
}
BENCHMARK(BM_RotateBlt64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
