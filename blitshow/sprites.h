// The sprite field: 300 sprites scattered from one start point, moved,
// bounced off the screen edges and drawn once per frame.
// Called by Form1: ScatterSprites at start-up and on key C, StepSprites by
// the frame loop.
// SPDX-License-Identifier: Zlib
#pragma once

#include <array>
#include <cstdint>

constexpr int kSpriteCount = 300;

struct SpriteField {
  std::array<float, kSpriteCount> SpriteX{}, SpriteY{}, SpriteDX{}, SpriteDY{};
};

// The random source: 0 <= r < 1. Form1 passes sh::Rnd; tests pass their own.
using RandomSource = float (*)();

// Load variant: start y 228, angle kept as a double.
void ScatterSpritesLoad(SpriteField& field, RandomSource rnd);
// Key-C variant: start y 224, angle rounded to float.
void ScatterSpritesKeyC(SpriteField& field, RandomSource rnd);
// Moves, bounces and draws (ZVBitBlt onto surface 0) every sprite in order.
void StepSprites(SpriteField& field, int16_t big_sprites);
