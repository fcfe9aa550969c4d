// The sprite field: scatter from the start point, then move, bounce and draw
// every sprite once per frame. Called by Form1 (start-up, key C, frame loop).
// SPDX-License-Identifier: Zlib
#include "sprites.h"

#include <cmath>
#include <limits>

#include "zelv_binding.h"

namespace {

constexpr float kStartX = 304.0f;

// The angle factor is the quotient as written, 6.2831852907, not 2 pi: the
// directions depend on it, so it is computed once from the same two numbers.
constexpr double kAngleFactor = 1130.973352326 / 180.0;

struct SpriteSize {
  int32_t size;
  int32_t source;
  float right;
  float bottom;
  bool upper_tests_sign;
};

constexpr SpriteSize kSmall{32, 1, 608.0f, 448.0f, false};
constexpr SpriteSize kBig{64, 2, 576.0f, 416.0f, true};

void Scatter(SpriteField& field, RandomSource rnd, float start_y, bool angle_as_float) {
  for (int i = 0; i < kSpriteCount; ++i) {
    field.SpriteX[i] = kStartX;
    field.SpriteY[i] = start_y;
    const float speed = static_cast<float>(static_cast<double>(rnd()) * 5.0 + 3.0);
    double angle = static_cast<double>(rnd()) * kAngleFactor;
    if (angle_as_float) angle = static_cast<float>(angle);
    field.SpriteDX[i] = static_cast<float>(std::cos(angle) * static_cast<double>(speed));
    field.SpriteDY[i] = static_cast<float>(std::sin(angle) * static_cast<double>(speed));
  }
}

// Nearest integer, a half to the even neighbour. Positions stay on or near
// the screen; a value beyond 32 bits is held at the limit rather than being
// converted with undefined behaviour.
int32_t RoundToInt(float v) {
  const float r = std::nearbyint(v);
  if (!(r > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
  if (r >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// The position steps back by twice the speed it had before the turn.
inline void Reflect(float& pos, float& speed) {
  pos = pos - 2.0f * speed;
  speed = -speed;
}

}  // namespace

void ScatterSpritesLoad(SpriteField& field, RandomSource rnd) {
  Scatter(field, rnd, 228.0f, false);
}

void ScatterSpritesKeyC(SpriteField& field, RandomSource rnd) {
  Scatter(field, rnd, 224.0f, true);
}

void StepSprites(SpriteField& field, int16_t big_sprites) {
  const SpriteSize& z = big_sprites != 0 ? kBig : kSmall;
  for (int i = 0; i < kSpriteCount; ++i) {
    float& x = field.SpriteX[i];
    float& y = field.SpriteY[i];
    float& dx = field.SpriteDX[i];
    float& dy = field.SpriteDY[i];
    x = x + dx;
    y = y + dy;
    if (x < 0.0f) Reflect(x, dx);
    if (y < 0.0f) Reflect(y, dy);
    // At 64 pixels a sprite may stand beyond the limit (key Z while it was
    // between the two limits); testing the sign lets it leave instead of
    // being turned back in every frame.
    if (x > z.right && (!z.upper_tests_sign || dx > 0.0f)) Reflect(x, dx);
    if (y > z.bottom && (!z.upper_tests_sign || dy > 0.0f)) Reflect(y, dy);
    Zelv::ZVBitBlt(0, RoundToInt(x), RoundToInt(y), z.size, z.size, z.source, 0, 0, 0);
  }
}
