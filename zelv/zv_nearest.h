// Nearest palette entries for many colours against one palette, as
// sh::NearestPaletteIndex finds them one at a time (the colour matching's
// rule: squared distance over red, green and blue, the lowest index among
// equals), but searching only the few entries that can be nearest to some
// colour of the query's cell of the colour cube. Made by the effect blits
// for each rebuild of their colour tables.
// SPDX-License-Identifier: Zlib
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "zelv_types.h"

namespace zv {

class NearestFinder {
 public:
  explicit NearestFinder(const std::array<ZVPaletteEntry, 256>& palette);
  // The entry nearest to red r, green g, blue b (each 0-255).
  uint8_t Find(int r, int g, int b);

 private:
  // Cells of 2^kCellBits levels a side; each cell's candidates are worked
  // out at its first query.
  static constexpr int kCellBits = 5;
  static constexpr int kCellsPerSide = 256 >> kCellBits;
  static constexpr int kCells = kCellsPerSide * kCellsPerSide * kCellsPerSide;

  struct Candidate {
    int16_t red, green, blue;
    uint8_t index;
  };
  struct Cell {
    uint32_t first = 0;  // into candidates_
    uint16_t count = 0;
    bool made = false;
  };
  void MakeCell(int cell);

  const std::array<ZVPaletteEntry, 256>& palette_;
  // Per side and cell coordinate, per entry: the squared distance along that
  // side from the entry to the cell's nearest and farthest level.
  std::array<std::array<std::array<int32_t, 256>, kCellsPerSide>, 3> near_{}, far_{};
  std::array<Cell, kCells> cells_{};
  std::vector<Candidate> candidates_;
};

}  // namespace zv
