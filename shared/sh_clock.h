// The tick count and the random generator of the demo's frame loop.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

namespace sh {

// Milliseconds from a monotonic clock, wrapping at 2^32.
uint32_t GetTickCount();
// Elapsed milliseconds from `base` to `now`, right across the wrap.
inline int32_t TickDiff(uint32_t now, uint32_t base) {
  return static_cast<int32_t>(now - base);
}

// Seeds the generator from the clock; Rnd() yields 0 <= r < 1 (24 bits).
void Randomize();
void RandomizeWith(uint32_t seed);
float Rnd();

}  // namespace sh
