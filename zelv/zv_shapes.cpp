// The shape routines: pixels, lines, rectangles and circles in one palette
// index, for programs that draw their pictures rather than copy them. Each
// checking half works in 64 bits, so that any int32_t coordinate or size
// is safe, and cuts the shape to the surface's clip rectangle before the
// trusting loops below touch a pixel; only what shows costs time, however
// far the shape reaches. Called by the frame loops of programs of one's own.
// SPDX-License-Identifier: Zlib
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "zelv_api.h"
#include "zv_error.h"
#include "zv_pixels.h"
#include "zv_state.h"

namespace zv {
namespace {

// --- The trusting half: in-bounds pointers and counts only ---------------

// A run of `count` pixels along a line: one step along the major axis each
// pixel, and one along the minor axis where the error term says so
// (Bresenham's decision, carried from wherever the clipped line starts).
void line_run(uint8_t* p, std::ptrdiff_t major_step, std::ptrdiff_t minor_step, int64_t count,
              int64_t error, int64_t two_major, int64_t two_minor, uint8_t index) {
  for (;;) {
    *p = index;
    if (--count == 0) return;
    if (error > 0) {
      p += minor_step;
      error -= two_major;
    }
    error += two_minor;
    p += major_step;
  }
}

// The midpoint circle of radius r about `centre`, every point of it inside
// the clip rectangle: the eight points of each step, written directly.
void circle_outline(uint8_t* centre, std::ptrdiff_t pitch, int32_t r, uint8_t index) {
  std::ptrdiff_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    centre[y * pitch + x] = index;
    centre[y * pitch - x] = index;
    centre[-y * pitch + x] = index;
    centre[-y * pitch - x] = index;
    centre[x * pitch + y] = index;
    centre[x * pitch - y] = index;
    centre[-x * pitch + y] = index;
    centre[-x * pitch - y] = index;
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// The disc that circle_outline outlines, every row of it inside the clip
// rectangle: each row filled once, as wide as the outline's farthest pixel
// in it. The loop meets row x (from the centre) at step x, with reach y, and
// leaves row y when y steps down, with reach the last x; the rows it ends
// among are rows x already.
void circle_fill(uint8_t* centre, std::ptrdiff_t pitch, int32_t r, uint8_t index) {
  const auto row = [&](std::ptrdiff_t t, std::ptrdiff_t reach) {
    std::memset(centre + t * pitch - reach, index, static_cast<std::size_t>(2 * reach + 1));
    std::memset(centre - t * pitch - reach, index, static_cast<std::size_t>(2 * reach + 1));
  };
  std::ptrdiff_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    row(x, y);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      row(y, x);
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// --- The checking half ---------------------------------------------------

// The clip rectangle in 64 bits, right and bottom inclusive, so that
// comparisons with far-off coordinates cannot overflow.
struct Bounds {
  int64_t left, top, right, bottom;
};

Bounds BoundsOf(const Surface& s) {
  return {s.clip.left, s.clip.top, int64_t{s.clip.right} - 1, int64_t{s.clip.bottom} - 1};
}

// The checks every shape routine makes first.
int32_t CheckShape(int32_t surface, int32_t index, Surface*& s) {
  if (const int32_t bad = CheckSurface(surface, s)) return bad;
  if (index < 0 || index > 255) return FailIndex(index);
  return ZV_OK;
}

int32_t NegativeSize(int64_t w, int64_t h) {
  return Fail(ZV_ERR_BAD_ARGUMENT,
              "rectangle " + std::to_string(w) + " x " + std::to_string(h) + ": a negative size");
}

int32_t NegativeRadius(int64_t r) {
  return Fail(ZV_ERR_BAD_ARGUMENT, "circle of radius " + std::to_string(r) + ": a negative radius");
}

// Fills the rectangle [left, right] x [top, bottom] (inclusive, any 64-bit
// values) where it meets the clip rectangle.
void FillClipped(Surface& s, int64_t left, int64_t top, int64_t right, int64_t bottom,
                 uint8_t index) {
  const Bounds c = BoundsOf(s);
  left = std::max(left, c.left);
  top = std::max(top, c.top);
  right = std::min(right, c.right);
  bottom = std::min(bottom, c.bottom);
  if (left > right || top > bottom) return;
  fill_rect(s.Row(static_cast<int32_t>(top)) + left, s.pitch, static_cast<int>(right - left + 1),
            static_cast<int>(bottom - top + 1), index);
}

// floor(a / b) for b > 0, in 128 bits: the line's clipping multiplies
// lengths of up to 2^32 by offsets of up to 2^32.
__int128 FloorDiv(__int128 a, __int128 b) {
  __int128 q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

// The line from (x1, y1) to (x2, y2), both ends included, cut to the clip
// rectangle. Along the major axis (the longer one) step i from 0 to `major`
// puts the pixel whose minor offset is m(i) = ceil(i * minor / major - 1/2),
// as Bresenham's loop does (a tie rounds towards the start), so the steps
// that show, and the minor offsets where they show, are found by division
// instead of walking the line from far away.
void DrawLineClipped(Surface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t index) {
  const Bounds c = BoundsOf(s);
  if (c.left > c.right || c.top > c.bottom) return;
  const int64_t dx = x2 >= x1 ? x2 - x1 : x1 - x2;
  const int64_t dy = y2 >= y1 ? y2 - y1 : y1 - y2;
  const bool x_major = dx >= dy;
  const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  const int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
  const int64_t sa = (x_major ? x2 >= x1 : y2 >= y1) ? 1 : -1;
  const int64_t sb = (x_major ? y2 >= y1 : x2 >= x1) ? 1 : -1;
  const int64_t a_min = x_major ? c.left : c.top, a_max = x_major ? c.right : c.bottom;
  const int64_t b_min = x_major ? c.top : c.left, b_max = x_major ? c.bottom : c.right;

  // Steps whose major coordinate shows.
  int64_t lo = sa > 0 ? a_min - a1 : a1 - a_max;
  int64_t hi = sa > 0 ? a_max - a1 : a1 - a_min;
  lo = std::max<int64_t>(lo, 0);
  hi = std::min(hi, major);
  // Minor offsets that show.
  int64_t m_lo = sb > 0 ? b_min - b1 : b1 - b_max;
  int64_t m_hi = sb > 0 ? b_max - b1 : b1 - b_min;
  m_lo = std::max<int64_t>(m_lo, 0);
  m_hi = std::min(m_hi, minor);
  if (lo > hi || m_lo > m_hi) return;
  if (minor > 0) {
    // m(i) >= m_lo exactly when 2 i minor > 2 major m_lo - major; m(i) <= m_hi
    // exactly when 2 i minor <= 2 major m_hi + major.
    const __int128 two_minor = __int128{2} * minor;
    const __int128 first = FloorDiv(__int128{2} * major * m_lo - major, two_minor) + 1;
    const __int128 last = FloorDiv(__int128{2} * major * m_hi + major, two_minor);
    lo = static_cast<int64_t>(std::max<__int128>(lo, first));
    hi = static_cast<int64_t>(std::min<__int128>(hi, last));
    if (lo > hi) return;
  }
  // A single point (major 0) has m(0) = 0 and no decisions to make.
  const int64_t m0 =
      major == 0
          ? 0
          : static_cast<int64_t>((__int128{2} * lo * minor + major - 1) / (__int128{2} * major));
  // Small (between -2 major and 2 minor) though its terms are not.
  const auto error =
      static_cast<int64_t>(__int128{2} * minor * (lo + 1) - major - __int128{2} * major * m0);
  const int64_t a = a1 + sa * lo, b = b1 + sb * m0;
  const int64_t x = x_major ? a : b, y = x_major ? b : a;
  const std::ptrdiff_t row = s.pitch;
  line_run(s.Row(static_cast<int32_t>(y)) + x, x_major ? sa : sa * row, x_major ? sb * row : sb,
           hi - lo + 1, error, 2 * major, 2 * minor, index);
}

// floor(sqrt(n)) for 0 <= n < 2^63.
int64_t IntSqrt(int64_t n) {
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && __int128{r} * r > n) --r;
  while (__int128{r + 1} * (r + 1) <= n) ++r;
  return r;
}

// The midpoint circle of radius r walks x from 0 while x <= y, keeping y
// while (x + 1)^2 + y (y - 1) < r^2, else stepping it down. Its outline in
// the row at offset t (0 <= t <= r) reaches out to column offset Reach(r, t)
// on either side: in the steep eighth, where t <= y, the loop's y at x = t;
// in the flat one, the last x whose y is still t. Closed forms let a row be
// drawn without walking the circle from its top.
int64_t Reach(int64_t r, int64_t t) {
  if (r == 0) return 0;
  // The largest y with y (y - 1) < r^2 - t^2.
  const int64_t m = r * r - t * t - 1;
  if (m >= 0) {
    int64_t y = static_cast<int64_t>((1 + std::sqrt(4.0 * static_cast<double>(m) + 1)) / 2);
    while (y > 0 && __int128{y} * (y - 1) > m) --y;
    while (__int128{y + 1} * y <= m) ++y;
    if (t <= y) return y;
  }
  // The largest x with x^2 + t (t - 1) < r^2.
  return IntSqrt(r * r - t * t + t - 1);
}

// The rows of a circle about (cx, cy) that meet the clip rectangle, each
// handed to `row(y, t)` with t the row's offset from the centre, 0 to r.
template <typename Row>
void ForEachRow(const Bounds& c, int64_t cy, int64_t r, Row row) {
  const int64_t first = std::max(cy - r, c.top), last = std::min(cy + r, c.bottom);
  for (int64_t y = first; y <= last; ++y) row(y, y >= cy ? y - cy : cy - y);
}

// Whether the circle of radius r about (cx, cy) lies inside the clip
// rectangle, so that the midpoint loop may draw it unclipped.
bool WhollyInside(const Bounds& c, int64_t cx, int64_t cy, int64_t r) {
  return cx - r >= c.left && cx + r <= c.right && cy - r >= c.top && cy + r <= c.bottom;
}

void FillRow(Surface& s, const Bounds& c, int64_t y, int64_t from, int64_t to, uint8_t index) {
  from = std::max(from, c.left);
  to = std::min(to, c.right);
  if (from <= to)
    fill_rect(s.Row(static_cast<int32_t>(y)) + from, s.pitch, static_cast<int>(to - from + 1), 1,
              index);
}

}  // namespace
}  // namespace zv

ZV_EXPORT int32_t ZVPutPixel(int32_t surface, int32_t x, int32_t y, int32_t index) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckShape(surface, index, s)) return bad;
  const zv::Rect& c = s->clip;
  if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
    s->Row(y)[x] = static_cast<uint8_t>(index);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetPixel(int32_t surface, int32_t x, int32_t y) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  if (x < 0 || x >= s->width || y < 0 || y >= s->height) {
    return zv::Fail(ZV_ERR_BAD_ARGUMENT, "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                             ") lies outside surface " + std::to_string(surface) +
                                             " (" + std::to_string(s->width) + " x " +
                                             std::to_string(s->height) + ")");
  }
  return s->Row(y)[x];
}

ZV_EXPORT int32_t ZVDrawLine(int32_t surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t index) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckShape(surface, index, s)) return bad;
  zv::DrawLineClipped(*s, x1, y1, x2, y2, static_cast<uint8_t>(index));
  return ZV_OK;
}

ZV_EXPORT int32_t ZVDrawRect(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h,
                             int32_t index) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckShape(surface, index, s)) return bad;
  if (w < 0 || h < 0) return zv::NegativeSize(w, h);
  if (w == 0 || h == 0) return ZV_OK;
  const int64_t left = x, top = y, right = int64_t{x} + w - 1, bottom = int64_t{y} + h - 1;
  const auto i = static_cast<uint8_t>(index);
  zv::FillClipped(*s, left, top, right, top, i);
  zv::FillClipped(*s, left, bottom, right, bottom, i);
  zv::FillClipped(*s, left, top, left, bottom, i);
  zv::FillClipped(*s, right, top, right, bottom, i);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVFillRect(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h,
                             int32_t index) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckShape(surface, index, s)) return bad;
  if (w < 0 || h < 0) return zv::NegativeSize(w, h);
  if (w == 0 || h == 0) return ZV_OK;
  zv::FillClipped(*s, x, y, int64_t{x} + w - 1, int64_t{y} + h - 1, static_cast<uint8_t>(index));
  return ZV_OK;
}

ZV_EXPORT int32_t ZVDrawCircle(int32_t surface, int32_t x, int32_t y, int32_t radius,
                               int32_t index) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckShape(surface, index, s)) return bad;
  if (radius < 0) return zv::NegativeRadius(radius);
  const zv::Bounds c = zv::BoundsOf(*s);
  const int64_t r = radius, cx = x;
  const auto i = static_cast<uint8_t>(index);
  if (zv::WhollyInside(c, cx, y, r)) {
    // The loop itself, a few steps a row, is cheaper than each row's closed
    // form.
    zv::circle_outline(s->Row(y) + x, s->pitch, radius, i);
    return ZV_OK;
  }
  zv::ForEachRow(c, y, r, [&](int64_t row, int64_t t) {
    // The outline's pixels in this row run from just past the next row's
    // reach (or at least one pixel) out to this row's.
    const int64_t reach = zv::Reach(r, t);
    const int64_t inner = std::min(t < r ? zv::Reach(r, t + 1) + 1 : 0, reach);
    zv::FillRow(*s, c, row, cx - reach, cx - inner, i);
    zv::FillRow(*s, c, row, cx + inner, cx + reach, i);
  });
  return ZV_OK;
}

ZV_EXPORT int32_t ZVFillCircle(int32_t surface, int32_t x, int32_t y, int32_t radius,
                               int32_t index) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckShape(surface, index, s)) return bad;
  if (radius < 0) return zv::NegativeRadius(radius);
  const zv::Bounds c = zv::BoundsOf(*s);
  const int64_t r = radius, cx = x;
  const auto i = static_cast<uint8_t>(index);
  if (zv::WhollyInside(c, cx, y, r)) {
    zv::circle_fill(s->Row(y) + x, s->pitch, radius, i);
    return ZV_OK;
  }
  zv::ForEachRow(c, y, r, [&](int64_t row, int64_t t) {
    const int64_t reach = zv::Reach(r, t);
    zv::FillRow(*s, c, row, cx - reach, cx + reach, i);
  });
  return ZV_OK;
}
