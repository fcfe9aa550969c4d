// The CPU's features, read once, and the table of pixel loops of each level
// (see zv_cpu.h).
// SPDX-License-Identifier: Zlib
#include "zv_cpu.h"

#include <cstring>

namespace zv {

namespace {

// Indexed by the enum's value, so this order must match CpuLevel's: kNames[2] is "avx2" because
// kAvx2 is the third enumerator.
constexpr const char* kNames[kCpuLevelCount] = {"plain", "sse2", "avx2", "avx512", "vbmi"};

// Climbs level by level and stops at the first one whose features are missing. It never returns
// kPlain, since kVector needs nothing to be checked. Example: a CPU with AVX2 and AVX-512F but no
// AVX-512BW returns kAvx2.
CpuLevel ReadMachineLevel() {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) return CpuLevel::kVector;
  if (!(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2"))) {
    return CpuLevel::kAvx2;
  }
  if (!(__builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi"))) {
    return CpuLevel::kAvx512;
  }
  return CpuLevel::kVbmi;
}

// Level by level, each taking the loops of the one below where it has none
// of its own.
const PixelLoops kLoops[kCpuLevelCount] = {
    {CpuLevel::kPlain,
     {blit_opaque, blit_keyed_plain, stretch_nearest},
     {blit_mapped, blit_blended, rotate_nearest},
     {{present_indexed_to_xrgb, present_indexed_to_xrgb_stream},
      {present_indexed_to_xrgb_nearest, present_indexed_to_xrgb_nearest_stream}}},
    {CpuLevel::kVector,
     {blit_opaque_vector, blit_keyed_vector, stretch_nearest},
     {blit_mapped, blit_blended, rotate_nearest_spans},
     {{present_indexed_to_xrgb, present_indexed_to_xrgb_stream},
      {present_indexed_to_xrgb_nearest, present_indexed_to_xrgb_nearest_stream}}},
    {CpuLevel::kAvx2,
     {blit_opaque_vector, blit_keyed_avx2, stretch_nearest_avx2},
     {blit_mapped_avx2, blit_blended_avx2, rotate_nearest_avx2},
     {{present_indexed_to_xrgb_avx2, present_indexed_to_xrgb_avx2_stream},
      {present_indexed_to_xrgb_nearest, present_indexed_to_xrgb_nearest_stream}}},
    {CpuLevel::kAvx512,
     {blit_opaque_vector, blit_keyed_avx512, stretch_nearest_avx2},
     {blit_mapped_avx2, blit_blended_avx2, rotate_nearest_avx512},
     {{present_indexed_to_xrgb_avx2, present_indexed_to_xrgb_avx2_stream},
      {present_indexed_to_xrgb_nearest, present_indexed_to_xrgb_nearest_stream}}},
    {CpuLevel::kVbmi,
     {blit_opaque_vector, blit_keyed_avx512, stretch_nearest_avx2},
     {blit_mapped_vbmi, blit_blended_vbmi, rotate_nearest_vbmi},
     {{present_indexed_to_xrgb_vbmi, present_indexed_to_xrgb_vbmi_stream},
      {present_indexed_to_xrgb_nearest, present_indexed_to_xrgb_nearest_stream}}},
};

}  // namespace

// There is no range check, so level must be one of the five enumerators.
const char* LevelName(CpuLevel level) {
  return kNames[static_cast<int>(level)];
}

// A null name matches nothing and leaves level untouched. The comparison is case-sensitive, so
// "AVX2" fails.
bool LevelByName(const char* name, CpuLevel& level) {
  for (int i = 0; i < kCpuLevelCount; ++i) {
    if (name && std::strcmp(name, kNames[i]) == 0) {
      level = static_cast<CpuLevel>(i);
      return true;
    }
  }
  return false;
}

CpuLevel MachineLevel() {
  // A function-local static, so the features are read on the first call only, and C++ makes that
  // first initialisation thread-safe.
  static const CpuLevel level = ReadMachineLevel();
  return level;
}

CpuLevel LevelFromSwitches(const char* cpu, bool plain_pixels, std::string& warning) {
  warning.clear();
  if (plain_pixels) return CpuLevel::kPlain;
  CpuLevel asked = MachineLevel();
  // An empty string counts as unset and gives the machine's level with no warning. A valid name
  // overwrites asked, which may then exceed what the machine runs.
  if (cpu && *cpu && !LevelByName(cpu, asked)) {
    // A mistyped level must not slow the program down to plain loops, nor
    // stop it: the machine chooses, and the caller says so.
    warning = std::string("ZELV_CPU=") + cpu +
              " is none of plain, sse2, avx2, avx512, vbmi: the CPU's best level is used";
    // LevelByName writes only on success, so asked already holds the machine's level here.
    asked = MachineLevel();
  }
  // Going through LoopsFor caps the request at the machine's level: asking for vbmi on a CPU that
  // stops at AVX2 returns kAvx2.
  return LoopsFor(asked).level;
}

const PixelLoops& LoopsFor(CpuLevel level) {
  const int asked = static_cast<int>(level);
  const int best = static_cast<int>(MachineLevel());
  // The lower of the two indexes kLoops, whose rows follow the enum order. Each row's level equals
  // its index, so callers learn from it the level actually used.
  return kLoops[asked < best ? asked : best];
}

}  // namespace zv
