// Draws the demo's sprite sheet: a 64 x 32, 8-bit BMP with the shaded ball
// on a magenta field at the left and the bevelled grey block at the right.
// Called by the sheetgen tool (which writes blitshow/sheet.bmp) and by the
// tests that check the committed sheet against a fresh drawing.
// SPDX-License-Identifier: Zlib
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace sheet {

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr uint8_t kShadow = 1;     // grey 128: bottom and right edges
constexpr uint8_t kLit = 2;        // white: top and left edges
constexpr uint8_t kMagenta = 145;  // the sprite's transparent field

struct Rgb {
  uint8_t red, green, blue;
};

// The sheet as pixel indices, top row first, and its colour table.
struct Picture {
  std::array<std::array<uint8_t, kWidth>, kHeight> pixels{};
  std::array<Rgb, 256> colors{};
};
Picture Draw();

// The whole BMP file: headers, colour table, rows bottom row first.
std::vector<uint8_t> Encode(const Picture& picture);

}  // namespace sheet
