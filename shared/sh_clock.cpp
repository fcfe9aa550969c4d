// The tick count and the random generator (sh_clock.h).
// SPDX-License-Identifier: Zlib
#include "sh_clock.h"

#include <chrono>
#include <random>

namespace sh {

uint32_t GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator(12345u);
  return generator;
}
}  // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  RandomizeWith(static_cast<uint32_t>(now ^ (now >> 32)));
}

void RandomizeWith(uint32_t seed) {
  Generator().seed(seed);
}

float Rnd() {
  // 24 random bits times 2^-24: exactly representable, and always below 1.
  return static_cast<float>(Generator()() >> 8) * (1.0f / 16777216.0f);
}
}  // namespace sh
