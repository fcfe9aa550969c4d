// The checking halves of the drawing routines: they validate surfaces and
// sizes and clip every rectangle, then hand whole, in-bounds rectangles to
// the inner loops of zv_pixels.cpp. Called by the programs' frame loops.
// SPDX-License-Identifier: Zlib
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "zelv_api.h"
#include "zv_error.h"
#include "zv_pixels.h"
#include "zv_state.h"

namespace zv {

namespace {

// A span [from, to) in 64 bits, so that x + w cannot overflow.
struct Span {
  int64_t from, to;
  bool Empty() const { return to <= from; }
};

Span Intersect(Span a, int64_t from, int64_t to) {
  return {std::max(a.from, from), std::min(a.to, to)};
}

}  // namespace

bool TakeSnapshot(const Surface& s, int64_t left, int64_t top, int64_t width, int64_t height,
                  Snapshot& out) {
  try {
    out.pixels.resize(static_cast<std::size_t>(width * height) + kGatherSlack);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int64_t y = 0; y < height; ++y) {
    std::memcpy(out.pixels.data() + y * width, s.Row(static_cast<int32_t>(top + y)) + left,
                static_cast<std::size_t>(width));
  }
  out.pitch = static_cast<std::ptrdiff_t>(width);
  return true;
}

namespace {

// ClipBlit's body, inlined into ZVBitBlt, which runs for every tile and
// sprite of a frame.
[[gnu::always_inline]] inline int32_t ClipRectangle(Library& lib, int32_t dst, int32_t x, int32_t y,
                                                    int32_t w, int32_t h, int32_t src, int32_t sx,
                                                    int32_t sy, BlitArea& out) {
  Surface* d = SurfaceOf(lib, dst);
  const Surface* s = SurfaceOf(lib, src);
  if (!d || !s) return ZV_ERR_BAD_SURFACE;
  if (w < 0 || h < 0) return ZV_ERR_BAD_ARGUMENT;
  out.source = s;
  out.copy = {};

  // Work in destination coordinates; a source pixel lies at dst + offset.
  const int64_t ox = int64_t{sx} - x;
  const int64_t oy = int64_t{sy} - y;
  Span cols{x, int64_t{x} + w};
  Span rows{y, int64_t{y} + h};
  cols = Intersect(cols, d->clip.left, d->clip.right);
  rows = Intersect(rows, d->clip.top, d->clip.bottom);
  cols = Intersect(cols, -ox, s->width - ox);
  rows = Intersect(rows, -oy, s->height - oy);
  if (cols.Empty() || rows.Empty()) return ZV_OK;

  out.source_left = cols.from + ox;
  out.source_top = rows.from + oy;
  out.within_one_surface = s == d;
  out.copy = {d->Row(static_cast<int32_t>(rows.from)) + cols.from,
              d->pitch,
              s->Row(static_cast<int32_t>(out.source_top)) + out.source_left,
              s->pitch,
              static_cast<int>(cols.to - cols.from),
              static_cast<int>(rows.to - rows.from)};
  return ZV_OK;
}

}  // namespace

int32_t ClipBlit(Library& lib, int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t src,
                 int32_t sx, int32_t sy, BlitArea& out) {
  return ClipRectangle(lib, dst, x, y, w, h, src, sx, sy, out);
}

bool ReadFromSnapshot(BlitArea& area, Snapshot& snapshot) {
  if (!area.within_one_surface) return true;
  if (!TakeSnapshot(*area.source, area.source_left, area.source_top, area.copy.width,
                    area.copy.height, snapshot)) {
    return false;
  }
  area.copy.src = snapshot.pixels.data();
  area.copy.src_pitch = snapshot.pitch;
  return true;
}

namespace {

// Runs the blit loop in force on one clipped copy, skipping `key` unless
// it is kNoKey.
void MovePixels(const Library& lib, const PixelCopy& copy, int32_t key) {
  if (key != kNoKey) {
    lib.loops->blit.keyed(copy, static_cast<uint8_t>(key));
  } else {
    lib.loops->blit.opaque(copy);
  }
}

// A blit within one surface reads from a copy. Kept apart so the common
// blit needs no copy.
__attribute__((noinline)) int32_t BlitWithinSurface(const Library& lib, BlitArea& area,
                                                    int32_t key) {
  Snapshot snapshot;
  if (!ReadFromSnapshot(area, snapshot)) return ZV_ERR_NO_MEMORY;
  MovePixels(lib, area.copy, key);
  return ZV_OK;
}

}  // namespace

}  // namespace zv

using zv::FindSurface;
using zv::Lib;

ZV_EXPORT int32_t ZVClear(int32_t surface, int32_t rgb, int32_t flag) {
  (void)flag;  // waiting for completion means nothing to a software library
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  const uint8_t index = zv::NearestIndex(Lib()->palette, static_cast<uint32_t>(rgb));
  zv::fill_rect(s->pixels.get(), s->pitch, s->width, s->height, index);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVFillMemory(int32_t surface, int32_t index) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  if (index < 0 || index > 255) return zv::FailIndex(index);
  zv::fill_rect(s->pixels.get(), s->pitch, s->width, s->height, static_cast<uint8_t>(index));
  return ZV_OK;
}

ZV_EXPORT int32_t ZVBitBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t src,
                           int32_t sx, int32_t sy, int32_t flags) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  zv::BlitArea area;
  if (const int32_t bad = zv::ClipRectangle(*lib, dst, x, y, w, h, src, sx, sy, area)) return bad;
  if (area.copy.width == 0) return ZV_OK;
  const int32_t key = flags == 0 ? area.source->key : zv::kNoKey;
  if (area.within_one_surface) return zv::BlitWithinSurface(*lib, area, key);
  zv::MovePixels(*lib, area.copy, key);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVStretchBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t src,
                               int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t flag) {
  (void)flag;  // waiting for completion means nothing to a software library
  if (!Lib()) return ZV_ERR_NOT_INITIALISED;
  zv::Surface* d = FindSurface(dst);
  const zv::Surface* s = FindSurface(src);
  if (!d || !s) return ZV_ERR_BAD_SURFACE;
  if (w < 0 || h < 0 || sw < 0 || sh < 0) return ZV_ERR_BAD_ARGUMENT;
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return ZV_OK;

  zv::Span cols = zv::Intersect({x, int64_t{x} + w}, d->clip.left, d->clip.right);
  zv::Span rows = zv::Intersect({y, int64_t{y} + h}, d->clip.top, d->clip.bottom);
  if (cols.Empty() || rows.Empty()) return ZV_OK;

  // Source column of each visible destination column, sampled at pixel
  // centres. The mapping never decreases, so the columns whose source lies
  // inside the source surface form one run.
  const auto source_of = [](int64_t i, int64_t size, int64_t source_size) {
    return (2 * i + 1) * source_size / (2 * size);
  };
  std::vector<int32_t> col_table;
  std::vector<const uint8_t*> row_table;
  int64_t first_col = -1, first_row = -1;
  zv::Snapshot snapshot;
  const uint8_t* origin = s->pixels.get();
  std::ptrdiff_t pitch = s->pitch;
  if (s == d) {
    if (!zv::TakeSnapshot(*s, 0, 0, s->width, s->height, snapshot)) return ZV_ERR_NO_MEMORY;
    origin = snapshot.pixels.data();
    pitch = snapshot.pitch;
  }
  try {
    for (int64_t c = cols.from; c < cols.to; ++c) {
      const int64_t source = sx + source_of(c - x, w, sw);
      if (source < 0 || source >= s->width) continue;
      if (first_col < 0) first_col = c;
      col_table.push_back(static_cast<int32_t>(source));
    }
    for (int64_t r = rows.from; r < rows.to; ++r) {
      const int64_t source = sy + source_of(r - y, h, sh);
      if (source < 0 || source >= s->height) continue;
      if (first_row < 0) first_row = r;
      row_table.push_back(origin + source * pitch);
    }
  } catch (const std::bad_alloc&) {
    return ZV_ERR_NO_MEMORY;
  }
  if (col_table.empty() || row_table.empty()) return ZV_OK;
  Lib()->loops->blit.stretch(d->Row(static_cast<int32_t>(first_row)) + first_col, d->pitch,
                             static_cast<int>(col_table.size()), static_cast<int>(row_table.size()),
                             row_table.data(), col_table.data());
  return ZV_OK;
}
