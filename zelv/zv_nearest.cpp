// NearestFinder (see zv_nearest.h). Why only a cell's candidates need a
// look: take any colour c of the cell and the entry q whose farthest corner
// of the cell is nearest (its distance `bound`). c lies within bound of q,
// so c's nearest entry lies within bound of c; an entry farther than bound
// from every colour of the cell is strictly farther from c than q is, and
// can be neither nearest nor equal to it. The candidates keep the palette's
// order, so the search keeps the lowest index among equals.
#include "zv_nearest.h"

#include <algorithm>
#include <climits>

namespace zv {

NearestFinder::NearestFinder(const std::array<ZVPaletteEntry, 256>& palette) : palette_(palette) {
  constexpr int kSize = 1 << kCellBits;
  for (int side = 0; side < 3; ++side) {
    for (int k = 0; k < kCellsPerSide; ++k) {
      const int lo = k * kSize, hi = lo + kSize - 1;
      for (int i = 0; i < 256; ++i) {
        const ZVPaletteEntry& e = palette[i];
        const int level = side == 0 ? e.red : side == 1 ? e.green : e.blue;
        const int inside = level < lo ? lo - level : level > hi ? level - hi : 0;
        const int farthest = std::max(level - lo, hi - level);
        near_[side][k][i] = inside * inside;
        far_[side][k][i] = farthest * farthest;
      }
    }
  }
}

void NearestFinder::MakeCell(int cell) {
  const int kr = cell / (kCellsPerSide * kCellsPerSide);
  const int kg = cell / kCellsPerSide % kCellsPerSide;
  const int kb = cell % kCellsPerSide;
  const auto &far_r = far_[0][kr], &far_g = far_[1][kg], &far_b = far_[2][kb];
  int32_t bound = INT32_MAX;
  for (int i = 0; i < 256; ++i) bound = std::min(bound, far_r[i] + far_g[i] + far_b[i]);
  const auto &near_r = near_[0][kr], &near_g = near_[1][kg], &near_b = near_[2][kb];
  Cell& c = cells_[cell];
  c.first = static_cast<uint32_t>(candidates_.size());
  for (int i = 0; i < 256; ++i) {
    if (near_r[i] + near_g[i] + near_b[i] > bound) continue;
    const ZVPaletteEntry& e = palette_[i];
    candidates_.push_back({e.red, e.green, e.blue, static_cast<uint8_t>(i)});
  }
  c.count = static_cast<uint16_t>(candidates_.size() - c.first);
  c.made = true;
}

uint8_t NearestFinder::Find(int r, int g, int b) {
  const int cell =
      ((r >> kCellBits) * kCellsPerSide + (g >> kCellBits)) * kCellsPerSide + (b >> kCellBits);
  if (!cells_[cell].made) MakeCell(cell);
  const Cell& c = cells_[cell];
  const Candidate* first = candidates_.data() + c.first;
  const Candidate* end = first + c.count;
  int best = first->index;
  int best_distance = INT_MAX;
  for (const Candidate* e = first; e != end; ++e) {
    const int dr = e->red - r, dg = e->green - g, db = e->blue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = e->index;
      best_distance = distance;
      if (distance == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace zv
