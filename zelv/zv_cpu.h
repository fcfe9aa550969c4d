// The one place that asks what the CPU can do and picks the pixel loops:
// one table of loops (blits, effect blits, the present's conversion) per
// level, the CPU's features read once. Called when the library starts
// (zv_library.cpp) and by the tests and benchmarks that run every level.
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>

#include "zv_convert.h"
#include "zv_effect_pixels.h"
#include "zv_pixels.h"

namespace zv {

// Each level runs the loops of the ones below it where it has none of its
// own. kVector is what every x86-64 has (16-byte vectors); the others need
// AVX2; AVX-512 BW, VL and F with BMI2; and AVX-512 VBMI too.
enum class CpuLevel { kPlain, kVector, kAvx2, kAvx512, kVbmi };
constexpr int kCpuLevelCount = 5;

// "plain", "sse2", "avx2", "avx512", "vbmi": the names ZELV_CPU takes.
const char* LevelName(CpuLevel level);
// The level named `name`; false for a name that is none of them.
bool LevelByName(const char* name, CpuLevel& level);

// The highest level this CPU runs, read once.
CpuLevel MachineLevel();

// The level that the switches ask for: ZELV_PLAIN_PIXELS (set: plain) over
// ZELV_CPU (a name, capped at what the machine has), else the machine's
// best. A ZELV_CPU that names no level leaves the choice to the machine
// and says so in `warning`; otherwise `warning` is left empty.
CpuLevel LevelFromSwitches(const char* cpu, bool plain_pixels, std::string& warning);

// How the present writes the image: plain stores, or streaming
// (non-temporal) stores past the caches where the rows lie on whole vector
// lines, with one store fence after the image.
enum class Stores { kPlain, kStream };
constexpr int kStoresCount = 2;

// The present's loops of one level, by Stores.
struct PresentLoops {
  ConvertLoop whole[kStoresCount];    // the picture scaled by its whole factor
  NearestLoop nearest[kStoresCount];  // any other size
};

struct PixelLoops {
  CpuLevel level;
  BlitLoops blit;
  EffectLoops effect;
  PresentLoops present;
};

// The loops of `level`, or of the highest level at or below it that this
// CPU runs (their `level` says which).
const PixelLoops& LoopsFor(CpuLevel level);

}  // namespace zv
