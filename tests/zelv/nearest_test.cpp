// The effect tables' nearest-colour search (zv_nearest.cpp, compiled in)
// against the colour matching's plain search over all 256 entries, on
// palettes that make its cell bounds work: random ones, a few colours
// repeated (ties, where the lowest index must win), one grey ramp, a
// single colour everywhere, the default palette's cube, entries in one
// corner, and a tie right at a cell's bound.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sh_palette.h"
#include "zv_nearest.h"

namespace {

using Palette = std::array<ZVPaletteEntry, 256>;

struct Named {
  std::string what;
  Palette palette;
};

std::vector<Named> Palettes() {
  std::mt19937 rng(2112);
  const auto byte = [&rng] { return static_cast<uint8_t>(rng()); };
  std::vector<Named> out;
  for (int k = 0; k < 4; ++k) {
    Palette p{};
    for (auto& e : p) e = {byte(), byte(), byte(), 0};
    out.push_back({"random " + std::to_string(k), p});
  }
  for (const int distinct : {2, 5, 40}) {
    Palette colours{}, p{};
    for (auto& e : colours) e = {byte(), byte(), byte(), 0};
    for (auto& e : p) e = colours[rng() % distinct];
    out.push_back({std::to_string(distinct) + " colours repeated", p});
  }
  Palette grey{}, single{}, cube{};
  for (int i = 0; i < 256; ++i) {
    const auto g = static_cast<uint8_t>(i / 4 * 4);
    grey[i] = {g, g, g, 0};
    single[i] = {90, 10, 200, 0};
    const auto level = [](int step) { return static_cast<uint8_t>(51 * step); };
    cube[i] = i < 216 ? ZVPaletteEntry{level(i / 36), level(i / 6 % 6), level(i % 6), 0}
                      : ZVPaletteEntry{byte(), byte(), byte(), 0};
  }
  out.push_back({"grey ramp in pairs", grey});
  out.push_back({"one colour", single});
  out.push_back({"cube", cube});
  // Entries clustered in one corner, so that most cells are far from all.
  Palette corner{};
  for (auto& e : corner) e = {uint8_t(byte() % 24), uint8_t(byte() % 24), uint8_t(byte() % 24), 0};
  out.push_back({"one corner", corner});
  // Colour (31, 31, 31), a corner of the cells of 32 levels, equally far
  // (36) from entry 1 and, farther out, from entry 0: the lower index wins
  // even where the two are exactly as far as a cell's bound allows.
  Palette tie{};
  for (auto& e : tie) e = {250, 250, 250, 0};
  tie[0] = {67, 31, 31, 0};
  tie[1] = {15, 15, 3, 0};
  out.push_back({"a tie at a cell's corner", tie});
  return out;
}

TEST(NearestFinderTest, FindsWhatThePlainSearchFinds) {
  std::mt19937 rng(7);
  for (const Named& n : Palettes()) {
    SCOPED_TRACE(n.what);
    zv::NearestFinder finder(n.palette);
    const auto* raw = reinterpret_cast<const uint8_t*>(n.palette.data());
    const auto check = [&](int r, int g, int b) {
      const uint8_t want = sh::NearestPaletteIndex(raw, uint32_t(r) | g << 8 | uint32_t(b) << 16);
      ASSERT_EQ(finder.Find(r, g, b), want) << r << "," << g << "," << b;
    };
    // The corners and edges of cells, where a bound off by one shows.
    for (const int r : {0, 31, 32, 127, 128, 224, 255}) {
      for (const int g : {0, 31, 32, 63, 200, 255}) {
        for (const int b : {0, 1, 31, 32, 95, 96, 255}) check(r, g, b);
      }
    }
    for (int k = 0; k < 20000; ++k) check(rng() % 256, rng() % 256, rng() % 256);
    // Every entry's own colour and the mixes of pairs, as the tables ask.
    for (int s = 0; s < 256; s += 3) {
      for (int d = 0; d < 256; d += 5) {
        const ZVPaletteEntry &a = n.palette[s], &b = n.palette[d];
        check((a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2);
        check(std::min(a.red + b.red, 255), std::min(a.green + b.green, 255),
              std::min(a.blue + b.blue, 255));
      }
    }
  }
}

}  // namespace
