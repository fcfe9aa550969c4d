// The render-only frame of the peer benchmark (bench/peers/scene.h), stage
// by stage, each beside a memset or memcpy of the bytes that the stage
// touches: the clear (640 x 480 bytes), the clipped tile grid (the bytes
// inside each frame's clip rectangle, over the whole cycle of the clip's
// animation, or in the frame where it is widest) and 300 keyed 32 x 32 balls
// (300 x 1024 bytes). Every pair reports bytes per second on the same byte
// count, so the ratio of the two rates is the stage's distance from the
// reference. The blit stages have a second reference, the same rows copied
// in place (see CopyRows). plain:1 forces the plain pixel loops.
// The effects frame of the peer benchmark (scene.h) has its stages too:
// the turned, half-blended, added and remapped balls, each timed at every
// CPU level (level:0 plain ... 4 vbmi, capped at what the CPU has) over
// what the frame has drawn before it, and the whole frame with
// ZVEffectPrepare and ZVEffectEnd around it.
// SPDX-License-Identifier: Zlib
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scene.h"
#include "zelv_scene.h"
#include "zelv_test.h"

namespace {

constexpr int kClipCycle = 160;  // frames until the clip rectangle repeats

// Starts the library headless with the scene's sheet on surface 1, with
// the loops of CPU level `level` (0 plain ... 4 vbmi, capped at the CPU's).
void Start(int level) {
  ZVInit(1, 0);
  ZVTestSetCpuLevel(level);
  LoadSceneSheet(1);
}
constexpr int kBestLevel = 4;

// The scene's frames over one cycle of the clip rectangle, or only the
// frame whose clip rectangle is widest (nearly the whole back buffer).
std::vector<Scene> Frames(bool widest_only = false) {
  std::vector<Scene> frames(kClipCycle);
  Scene s;
  scene_start(&s);
  for (Scene& f : frames) {
    scene_step(&s);
    f = s;
  }
  if (widest_only) {
    const auto widest = std::min_element(frames.begin(), frames.end(),
                                         [](auto& a, auto& b) { return a.clip[0] < b.clip[0]; });
    frames = {*widest};
  }
  return frames;
}

int64_t ClipBytes(const Scene& s) {
  return int64_t{s.clip[2] - s.clip[0]} * (s.clip[3] - s.clip[1]);
}

void DrawTiles(const Scene& s) {
  ZVSetClipRect(0, s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
  SCENE_FOR_EACH_TILE(&s, x, y) ZVBitBlt(0, x, y, SCENE_TILE, SCENE_TILE, 1, 32, 0, 0);
  ZVResetClipRect(0);
}

void DrawBalls(const Scene& s) {
  for (int i = 0; i < SCENE_SPRITES; ++i) {
    ZVBitBlt(0, s.bx[i], s.by[i], SCENE_TILE, SCENE_TILE, 1, 0, 0, 0);
  }
}

// Two buffers of a whole frame, for the references.
struct Buffers {
  std::vector<uint8_t> from = std::vector<uint8_t>(SCENE_W * SCENE_H, 7);
  std::vector<uint8_t> to = std::vector<uint8_t>(SCENE_W * SCENE_H, 0);
};

void BM_Clear(benchmark::State& state) {
  Start(state.range(0) != 0 ? 0 : kBestLevel);
  for (auto _ : state) ZVClear(0, 0, 0);
  state.SetBytesProcessed(state.iterations() * SCENE_W * SCENE_H);
  ZVEnd();
}
BENCHMARK(BM_Clear)->Arg(0)->Arg(1)->ArgName("plain");

void BM_ClearReferenceMemset(benchmark::State& state) {
  Buffers b;
  for (auto _ : state) {
    std::memset(b.to.data(), 0, b.to.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * SCENE_W * SCENE_H);
}
BENCHMARK(BM_ClearReferenceMemset);

void BM_TileGrid(benchmark::State& state) {
  Start(state.range(0) != 0 ? 0 : kBestLevel);
  const std::vector<Scene> frames = Frames(state.range(1) != 0);
  int64_t bytes = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    DrawTiles(frames[i]);
    bytes += ClipBytes(frames[i]);
    i = (i + 1) % frames.size();
  }
  state.SetBytesProcessed(bytes);
  ZVEnd();
}
BENCHMARK(BM_TileGrid)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"plain", "widest"});

void BM_TileGridReferenceMemcpy(benchmark::State& state) {
  Buffers b;
  const std::vector<Scene> frames = Frames(state.range(0) != 0);
  int64_t bytes = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto n = static_cast<std::size_t>(ClipBytes(frames[i]));
    std::memcpy(b.to.data(), b.from.data(), n);
    benchmark::ClobberMemory();
    bytes += static_cast<int64_t>(n);
    i = (i + 1) % frames.size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_TileGridReferenceMemcpy)->Arg(0)->Arg(1)->ArgName("widest");

void BM_KeyedBalls(benchmark::State& state) {
  Start(state.range(0) != 0 ? 0 : kBestLevel);
  const std::vector<Scene> frames = Frames();
  std::size_t i = 0;
  for (auto _ : state) {
    DrawBalls(frames[i]);
    i = (i + 1) % frames.size();
  }
  state.SetBytesProcessed(state.iterations() * SCENE_SPRITES * SCENE_TILE * SCENE_TILE);
  ZVEnd();
}
BENCHMARK(BM_KeyedBalls)->Arg(0)->Arg(1)->ArgName("plain");

void BM_KeyedBallsReferenceMemcpy(benchmark::State& state) {
  Buffers b;
  for (auto _ : state) {
    std::memcpy(b.to.data(), b.from.data(), SCENE_SPRITES * SCENE_TILE * SCENE_TILE);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * SCENE_SPRITES * SCENE_TILE * SCENE_TILE);
}
BENCHMARK(BM_KeyedBallsReferenceMemcpy);

// The second reference of each blit stage: the same rows at the same places,
// one memcpy per row of each tile or ball, clipped alike, from a sheet laid
// out as the library's. It pays for the scattered rows but not for the key
// or the calls, so the stage's distance from it is what the library adds.
struct Sheet {
  Sheet() { scene_sheet(pixels); }
  uint8_t pixels[SCENE_SHEET_W * SCENE_SHEET_H];
};

// Copies the 32 x 32 square of the sheet at (sx, 0) to (x, y) of `to`,
// clipped to [l, r) x [t, b); returns the bytes copied.
int64_t CopyRows(uint8_t* to, const Sheet& sheet, int sx, int x, int y, const int clip[4]) {
  const int x0 = std::max(x, clip[0]), x1 = std::min(x + SCENE_TILE, clip[2]);
  const int y0 = std::max(y, clip[1]), y1 = std::min(y + SCENE_TILE, clip[3]);
  if (x1 <= x0 || y1 <= y0) return 0;
  for (int row = y0; row < y1; ++row) {
    std::memcpy(to + row * SCENE_W + x0, sheet.pixels + (row - y) * SCENE_SHEET_W + sx + x0 - x,
                static_cast<std::size_t>(x1 - x0));
  }
  return int64_t{x1 - x0} * (y1 - y0);
}

void BM_TileGridReferenceRows(benchmark::State& state) {
  Buffers b;
  const Sheet sheet;
  const std::vector<Scene> frames = Frames(state.range(0) != 0);
  int64_t bytes = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const Scene& s = frames[i];
    SCENE_FOR_EACH_TILE(&s, x, y) bytes += CopyRows(b.to.data(), sheet, 32, x, y, s.clip);
    benchmark::ClobberMemory();
    i = (i + 1) % frames.size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_TileGridReferenceRows)->Arg(0)->Arg(1)->ArgName("widest");

void BM_KeyedBallsReferenceRows(benchmark::State& state) {
  Buffers b;
  const Sheet sheet;
  const std::vector<Scene> frames = Frames();
  const int screen[4] = {0, 0, SCENE_W, SCENE_H};
  int64_t bytes = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const Scene& s = frames[i];
    for (int k = 0; k < SCENE_SPRITES; ++k) {
      bytes += CopyRows(b.to.data(), sheet, 0, s.bx[k], s.by[k], screen);
    }
    benchmark::ClobberMemory();
    i = (i + 1) % frames.size();
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_KeyedBallsReferenceRows);

// The effects frame's stages: Prepare, one group of balls, End. The colour
// tables are built before the timing starts, as a steady frame finds them.
enum EffectStage { kTurned, kHalved, kAdded, kRemapped, kWholeFrame };

void DrawEffectGroup(const Scene& s, int stage, const uint8_t* remap);

void DrawEffectStage(const Scene& s, int stage, const uint8_t* remap) {
  ZVEffectPrepare(0);
  if (stage == kWholeFrame) ZVClear(0, 0, 0);
  DrawEffectGroup(s, stage, remap);
  ZVEffectEnd();
}

// What the frame has drawn before `stage`, untimed: the blends cost what
// lies under them (one look-up over a cleared background, more over turned
// balls), so a stage drawn over its own last result would time another
// frame.
void DrawGroundFor(const Scene& s, int stage, const uint8_t* remap) {
  ZVEffectPrepare(0);
  ZVClear(0, 0, 0);
  for (int before = kTurned; before < stage; ++before) DrawEffectGroup(s, before, remap);
  ZVEffectEnd();
}

void DrawEffectGroup(const Scene& s, int stage, const uint8_t* remap) {
  if (stage == kTurned || stage == kWholeFrame) {
    for (int i = 0; i < SCENE_TURNED; ++i) {
      const int k = scene_effect_ball(SCENE_FIRST_TURNED, i);
      ZVEffectRotateBlt(0, s.bx[k], s.by[k], 1, 0, 0, SCENE_TILE, SCENE_TILE, scene_angle(&s, i));
    }
  }
  if (stage == kHalved || stage == kWholeFrame) {
    for (int i = 0; i < SCENE_HALVED; ++i) {
      const int k = scene_effect_ball(SCENE_FIRST_HALVED, i);
      ZVEffectHalfBlt(0, s.bx[k], s.by[k], SCENE_TILE, SCENE_TILE, 1, 0, 0);
    }
  }
  if (stage == kAdded || stage == kWholeFrame) {
    for (int i = 0; i < SCENE_ADDED; ++i) {
      const int k = scene_effect_ball(SCENE_FIRST_ADDED, i);
      ZVEffectAddBlt(0, s.bx[k], s.by[k], SCENE_TILE, SCENE_TILE, 1, 0, 0);
    }
  }
  if (stage == kRemapped || stage == kWholeFrame) {
    for (int i = 0; i < SCENE_REMAPPED; ++i) {
      const int k = scene_effect_ball(SCENE_FIRST_REMAPPED, i);
      ZVEffectTableBlt(0, s.bx[k], s.by[k], SCENE_TILE, SCENE_TILE, 1, 0, 0, remap);
    }
  }
}

void BM_Effects(benchmark::State& state) {
  Start(static_cast<int>(state.range(1)));
  uint8_t rgb[256][3];
  scene_palette(rgb);
  ZVPaletteEntry entries[256];
  for (int i = 0; i < 256; ++i) entries[i] = {rgb[i][0], rgb[i][1], rgb[i][2], 0};
  ZVSetPaletteEntries(entries, 0, 256);
  uint8_t remap[256];
  scene_remap(remap);
  const std::vector<Scene> frames = Frames();
  const auto stage = static_cast<int>(state.range(0));
  DrawEffectStage(frames[0], kWholeFrame, remap);
  std::size_t i = 0;
  for (auto _ : state) {
    if (stage != kWholeFrame) {
      state.PauseTiming();
      DrawGroundFor(frames[i], stage, remap);
      state.ResumeTiming();
    }
    DrawEffectStage(frames[i], stage, remap);
    i = (i + 1) % frames.size();
  }
  ZVEnd();
}
BENCHMARK(BM_Effects)
    ->ArgsProduct({{kTurned, kHalved, kAdded, kRemapped, kWholeFrame}, {0, 1, 2, 3, 4}})
    ->ArgNames({"stage", "level"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
