// The effect blits: a prepared state, copies through an index table, half
// and additive blending through colour tables built from the palette, and
// turned copies. The checking halves live here; zv_effect_pixels.cpp moves
// the pixels. Called by programs through the binding.
// SPDX-License-Identifier: Zlib
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "zelv_api.h"
#include "zv_effect_pixels.h"
#include "zv_nearest.h"
#include "zv_state.h"

namespace zv {

namespace {

using Palette = std::array<ZVPaletteEntry, 256>;

uint8_t Half(uint8_t a, uint8_t b) {
  return static_cast<uint8_t>((a + b) / 2);
}
uint8_t Sum(uint8_t a, uint8_t b) {
  return static_cast<uint8_t>(std::min(a + b, 255));
}

// Fills `table` for `palette`, mixing each channel with `mix`. Both orders
// of a pair give the same colour, so each pair is looked up once; pairs in
// a row often mix to the same colour (sums held at 255), so a repeat
// reuses the last answer.
template <typename Mix>
bool Build(ColourTable& table, const Palette& palette, Mix mix) {
  // The slack is for blit_blended_vbmi, which reads each entry as four bytes.
  if (!table.map) table.map.reset(new (std::nothrow) uint8_t[256 * 256 + kGatherSlack]());
  if (!table.map) return false;
  const std::unique_ptr<NearestFinder> finder(new (std::nothrow) NearestFinder(palette));
  if (!finder) return false;
  try {
    for (int s = 0; s < 256; ++s) {
      const ZVPaletteEntry& a = palette[s];
      int last_r = -1, last_g = -1, last_b = -1;
      uint8_t index = 0;
      for (int d = s; d < 256; ++d) {
        const ZVPaletteEntry& b = palette[d];
        const int r = mix(a.red, b.red), g = mix(a.green, b.green), bl = mix(a.blue, b.blue);
        if (r != last_r || g != last_g || bl != last_b) {
          index = finder->Find(r, g, bl);
          last_r = r, last_g = g, last_b = bl;
        }
        table.map[s << 8 | d] = index;
        table.map[d << 8 | s] = index;
      }
    }
  } catch (const std::bad_alloc&) {
    table.map.reset();  // half built: not a table of any palette
    return false;
  }
  table.built_for = palette;
  return true;
}

// The table for the palette in force; compared rather than told of changes,
// because writes through ZVGetPalettePtr reach the palette unannounced.
template <typename Mix>
const uint8_t* Current(ColourTable& table, const Palette& palette, Mix mix) {
  const bool same =
      table.map && std::memcmp(table.built_for.data(), palette.data(), sizeof(Palette)) == 0;
  if (!same && !Build(table, palette, mix)) return nullptr;
  return table.map.get();
}

// The checks every effect blit makes first: started, prepared, and drawing
// on the prepared surface.
int32_t CheckPrepared(int32_t dst) {
  const Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (!lib->effects.prepared) return ZV_ERR_NOT_PREPARED;
  return dst == lib->effects.target ? ZV_OK : ZV_ERR_BAD_SURFACE;
}

// The checking half of the rectangle effect blits: prepared, clipped as
// ZVBitBlt is, and reading from a copy within one surface.
int32_t ClipEffect(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t src, int32_t sx,
                   int32_t sy, BlitArea& area, Snapshot& snapshot) {
  if (const int32_t bad = CheckPrepared(dst)) return bad;
  if (const int32_t bad = ClipBlit(*Lib(), dst, x, y, w, h, src, sx, sy, area)) return bad;
  return ReadFromSnapshot(area, snapshot) ? ZV_OK : ZV_ERR_NO_MEMORY;
}

// Half and additive blits: the rectangle through the colour table `pick`
// chooses from the effect state.
template <typename Mix>
int32_t BlendBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t src, int32_t sx,
                 int32_t sy, ColourTable Effects::*pick, Mix mix) {
  BlitArea area;
  Snapshot snapshot;
  if (const int32_t bad = ClipEffect(dst, x, y, w, h, src, sx, sy, area, snapshot)) return bad;
  if (area.copy.width == 0) return ZV_OK;
  Library& lib = *Lib();
  const uint8_t* table = Current(lib.effects.*pick, lib.palette, mix);
  if (!table) return ZV_ERR_NO_MEMORY;
  lib.loops->effect.blended(area.copy, table, area.source->key);
  return ZV_OK;
}

// Sine and cosine of a whole number of degrees in 1/65536 steps; rounding
// makes quarter turns exact.
void Turn(int32_t degrees, int64_t& cosine, int64_t& sine) {
  const double radians = (degrees % 360) * std::numbers::pi / 180;
  cosine = std::lround(std::cos(radians) * 65536);
  sine = std::lround(std::sin(radians) * 65536);
}

}  // namespace

}  // namespace zv

using zv::Lib;

ZV_EXPORT int32_t ZVEffectPrepare(int32_t surface) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  zv::Effects& effects = Lib()->effects;
  if (effects.prepared) return ZV_ERR_BUSY;
  // The colour tables wait for the first blit that needs one: a frame
  // without half or additive blits, or with the palette unchanged, builds
  // nothing.
  effects.prepared = true;
  effects.target = surface;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVEffectEnd(void) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (!lib->effects.prepared) return ZV_ERR_BAD_ARGUMENT;
  lib->effects.prepared = false;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVEffectTableBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t src, int32_t sx, int32_t sy, const uint8_t* table) {
  zv::BlitArea area;
  zv::Snapshot snapshot;
  if (const int32_t bad = zv::ClipEffect(dst, x, y, w, h, src, sx, sy, area, snapshot)) return bad;
  if (!table) return ZV_ERR_BAD_ARGUMENT;
  if (area.copy.width == 0) return ZV_OK;
  Lib()->loops->effect.mapped(area.copy, table, area.source->key);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVEffectHalfBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h,
                                  int32_t src, int32_t sx, int32_t sy) {
  return zv::BlendBlt(dst, x, y, w, h, src, sx, sy, &zv::Effects::half, zv::Half);
}

ZV_EXPORT int32_t ZVEffectAddBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h,
                                 int32_t src, int32_t sx, int32_t sy) {
  return zv::BlendBlt(dst, x, y, w, h, src, sx, sy, &zv::Effects::add, zv::Sum);
}

ZV_EXPORT int32_t ZVEffectRotateBlt(int32_t dst, int32_t x, int32_t y, int32_t src, int32_t sx,
                                    int32_t sy, int32_t w, int32_t h, int32_t angle) {
  if (const int32_t bad = zv::CheckPrepared(dst)) return bad;
  zv::Surface* d = zv::FindSurface(dst);
  const zv::Surface* s = zv::FindSurface(src);
  if (!d || !s) return ZV_ERR_BAD_SURFACE;
  if (w < 0 || h < 0) return ZV_ERR_BAD_ARGUMENT;

  // The readable source: the source rectangle within the source surface.
  const int64_t read_left = std::max<int64_t>(sx, 0);
  const int64_t read_top = std::max<int64_t>(sy, 0);
  const int64_t read_right = std::min<int64_t>(int64_t{sx} + w, s->width);
  const int64_t read_bottom = std::min<int64_t>(int64_t{sy} + h, s->height);
  if (read_right <= read_left || read_bottom <= read_top) return ZV_OK;

  // Coordinates are doubled so that centres of pixels and rectangles stay
  // whole: (centre_x2 / 2, centre_y2 / 2) is where the picture turns.
  int64_t cosine = 0, sine = 0;
  zv::Turn(angle, cosine, sine);
  const int64_t centre_x2 = 2 * int64_t{x} + w;
  const int64_t centre_y2 = 2 * int64_t{y} + h;
  // Half the turned rectangle's width and height, with a pixel to spare.
  const int64_t reach_x = (w * std::abs(cosine) + h * std::abs(sine)) / 131072 + 2;
  const int64_t reach_y = (w * std::abs(sine) + h * std::abs(cosine)) / 131072 + 2;
  const int64_t left = std::max<int64_t>((centre_x2 >> 1) - reach_x, d->clip.left);
  const int64_t right = std::min<int64_t>((centre_x2 >> 1) + reach_x + 1, d->clip.right);
  const int64_t top = std::max<int64_t>((centre_y2 >> 1) - reach_y, d->clip.top);
  const int64_t bottom = std::min<int64_t>((centre_y2 >> 1) + reach_y + 1, d->clip.bottom);
  if (right <= left || bottom <= top) return ZV_OK;

  const uint8_t* read = s->Row(static_cast<int32_t>(read_top)) + read_left;
  std::ptrdiff_t read_pitch = s->pitch;
  zv::Snapshot snapshot;
  if (s == d) {
    if (!zv::TakeSnapshot(*s, read_left, read_top, read_right - read_left, read_bottom - read_top,
                          snapshot)) {
      return ZV_ERR_NO_MEMORY;
    }
    read = snapshot.pixels.data();
    read_pitch = snapshot.pitch;
  }
  // The first box pixel's centre relative to the turning point, doubled,
  // turned back into the source in 1/2^17 pixels.
  const int64_t dx = 2 * left + 1 - centre_x2;
  const int64_t dy = 2 * top + 1 - centre_y2;
  const int64_t unit = int64_t{1} << zv::kRotateShift;
  const zv::RotateCopy turn{
      d->Row(static_cast<int32_t>(top)) + left,
      d->pitch,
      static_cast<int>(right - left),
      static_cast<int>(bottom - top),
      read,
      read_pitch,
      static_cast<int>(read_right - read_left),
      static_cast<int>(read_bottom - read_top),
      (2 * int64_t{sx} + w) * 65536 + dx * cosine + dy * sine - read_left * unit,
      (2 * int64_t{sy} + h) * 65536 - dx * sine + dy * cosine - read_top * unit,
      2 * cosine,
      -2 * sine,
      2 * sine,
      2 * cosine,
  };
  Lib()->loops->effect.rotate(turn, s->key);
  return ZV_OK;
}
