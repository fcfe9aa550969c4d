// What a steady frame rate costs and gives: a loop of ZVUpdate paced by
// ZVSetFrameRate(60), beside the same loop paced the old way (ZVDelay(16)
// after each frame) and unpaced. Each reports its average frame rate
// (frames_per_s, by the wall clock) and the processor time of the whole
// process per frame (cpu_us_per_frame), the window system's threads
// included. In a window of ZVInitWindow when a display answers (run it
// under tools/with-xvfb, or with QT_QPA_PLATFORM=offscreen), else headless.
// On a shared machine run the three interleaved and take medians (each of
// these options once): --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true
// SPDX-License-Identifier: Zlib
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>

#include "zelv_api.h"

namespace {

int64_t ProcessCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

enum class Pacing { kFrameRate, kDelay16, kNone };

void Loop(benchmark::State& state, Pacing pacing) {
  const bool windowed = ZVInitWindow("pacing", ZV_WINDOWED, 320, 240) == ZV_OK;
  if (!windowed && ZVInit(ZV_WINDOWED, 0) < 0) {
    state.SkipWithError(ZVGetError());
    return;
  }
  ZVSetFrameRate(pacing == Pacing::kFrameRate ? 60 : 0);
  ZVUpdate(0);  // the first frame sets the beat
  const int64_t wall = ZVGetTimeNs();
  const int64_t cpu = ProcessCpuNs();
  int32_t index = 0;
  for (auto _ : state) {
    ZVFillMemory(0, index++ & 255);
    ZVUpdate(0);
    if (pacing == Pacing::kDelay16) ZVDelay(16);
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = frames * 1e9 / static_cast<double>(ZVGetTimeNs() - wall);
  state.counters["cpu_us_per_frame"] = static_cast<double>(ProcessCpuNs() - cpu) / 1e3 / frames;
  state.counters["windowed"] = windowed ? 1 : 0;
  ZVSetFrameRate(0);
  ZVEnd();
}

void BM_FrameRate60(benchmark::State& state) {
  Loop(state, Pacing::kFrameRate);
}
void BM_Delay16(benchmark::State& state) {
  Loop(state, Pacing::kDelay16);
}
void BM_Unpaced(benchmark::State& state) {
  Loop(state, Pacing::kNone);
}

// Three seconds of frames each; real time, since the paced loops sleep.
BENCHMARK(BM_FrameRate60)->Iterations(180)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Delay16)->Iterations(180)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpaced)->Iterations(180)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
