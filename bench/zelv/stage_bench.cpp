// The render-only frame of the peer benchmark (bench/peers/scene.h), stage
// by stage, each beside a memset or memcpy of the bytes that the stage
// touches: the clear (640 x 480 bytes), the clipped tile grid (the bytes
// inside each frame's clip rectangle, over the whole cycle of the clip's
// animation, or in the frame where it is widest) and 300 keyed 32 x 32 balls
// (300 x 1024 bytes). Every pair reports bytes per second on the same byte
// count, so the ratio of the two rates is the stage's distance from the
// reference. plain:1 forces the plain pixel loops.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scene.h"
#include "zelv_api.h"
#include "zelv_scene.h"

namespace {

constexpr int kClipCycle = 160;  // frames until the clip rectangle repeats

// Starts the library headless with the scene's sheet on surface 1.
void Start(bool plain) {
  ZVInit(1, 0);
  ZVTestSetPlainPixels(plain ? 1 : 0);
  LoadSceneSheet(1);
}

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
  Start(state.range(0) != 0);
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
  Start(state.range(0) != 0);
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
  Start(state.range(0) != 0);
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

}  // namespace

BENCHMARK_MAIN();
