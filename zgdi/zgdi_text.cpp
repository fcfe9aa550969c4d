// TextOutA: Shift-JIS text drawn on a device context's 8-bit surface in the
// selected font, called by the programs once per line of text. The checking
// half decodes, measures and clips; the pixel routines below it trust their
// rectangles.
// SPDX-License-Identifier: Zlib
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "sh_palette.h"
#include "zgdi_dc.h"
#include "zgdi_font.h"
#include "zgdi_internal.h"
#include "zgdi_sjis.h"

namespace zgdi {
namespace {

struct Surface {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;
};

// A rectangle already inside the surface: x0 < x1, y0 < y1.
struct Rect {
  int32_t x0, y0, x1, y1;
};

// The part of [x0, x1) x [y0, y1) that lies on the surface; false when none.
bool ClipToSurface(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Rect* out) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, s.width);
  y1 = std::min<int64_t>(y1, s.height);
  if (x0 >= x1 || y0 >= y1) return false;
  *out = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
          static_cast<int32_t>(y1)};
  return true;
}

void FillRect(const Surface& s, const Rect& r, uint8_t index) {
  uint8_t* row = s.pixels + static_cast<ptrdiff_t>(r.y0) * s.pitch + r.x0;
  size_t width = static_cast<size_t>(r.x1 - r.x0);
  for (int32_t y = r.y0; y < r.y1; ++y, row += s.pitch) std::memset(row, index, width);
}

// Sets the inked pixels of `glyph`, whose top-left lands at (gx, gy);
// `r` is the part of the glyph box on the surface.
void InkGlyph(const Surface& s, const Glyph& glyph, int64_t gx, int64_t gy, const Rect& r,
              uint8_t index) {
  int32_t width = r.x1 - r.x0;
  const uint8_t* src = glyph.ink.data() + (r.y0 - gy) * glyph.width + (r.x0 - gx);
  uint8_t* dst = s.pixels + static_cast<ptrdiff_t>(r.y0) * s.pitch + r.x0;
  for (int32_t y = r.y0; y < r.y1; ++y, src += glyph.width, dst += s.pitch) {
    for (int32_t x = 0; x < width; ++x) {
      if (src[x]) dst[x] = index;
    }
  }
}

// Whether a glyph box placed against the pen at (x, y) on the baseline
// meets the surface at all: glyphs that do not are never rendered.
bool Meets(const Surface& s, const GlyphBox& box, int64_t x, int64_t y) {
  Rect rect;
  int64_t gx = x + box.left, gy = y - box.top;
  return ClipToSurface(s, gx, gy, gx + box.width, gy + box.rows, &rect);
}

// Inks the glyph whose pen stands at (x, y) on the baseline.
void InkAt(const Surface& s, const Glyph& glyph, int64_t x, int64_t y, uint8_t index) {
  Rect rect;
  int64_t gx = x + glyph.left, gy = y - glyph.top;
  if (ClipToSurface(s, gx, gy, gx + glyph.width, gy + glyph.rows, &rect))
    InkGlyph(s, glyph, gx, gy, rect, index);
}

// A rectangle turned by the escapement: the points o + u * dir + v * down
// with u in [u0, u1) and v in [v0, v1), dir = (cos, -sin), down = (sin,
// cos). A pixel belongs to it when its centre does. Rows and columns are
// clipped to the surface before any pixel is touched.
struct Turned {
  double ox, oy, cos, sin;
};

void FillTurned(const Surface& s, const Turned& t, double u0, double u1, double v0, double v1,
                uint8_t index) {
  if (u0 >= u1 || v0 >= v1) return;
  double dx = t.cos, dy = -t.sin;  // along the line
  double nx = t.sin, ny = t.cos;   // down across it
  double ys[4];
  int k = 0;
  for (double u : {u0, u1})
    for (double v : {v0, v1}) ys[k++] = t.oy + u * dy + v * ny;
  double top = std::min({ys[0], ys[1], ys[2], ys[3]});
  double bottom = std::max({ys[0], ys[1], ys[2], ys[3]});
  int64_t row0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(top)));
  int64_t row1 = std::min<int64_t>(s.height, static_cast<int64_t>(std::ceil(bottom)));
  for (int64_t y = row0; y < row1; ++y) {
    double yc = static_cast<double>(y) + 0.5;
    double lo = -1e300, hi = 1e300;
    // Each band a * xc + b in [low, high) limits the row's centres xc.
    auto band = [&](double a, double b, double low, double high) {
      if (std::fabs(a) < 1e-12) {
        if (b < low || b >= high) hi = lo;
        return;
      }
      double x1 = (low - b) / a, x2 = (high - b) / a;
      lo = std::max(lo, std::min(x1, x2));
      hi = std::min(hi, std::max(x1, x2));
    };
    band(dx, (yc - t.oy) * dy - t.ox * dx, u0, u1);
    band(nx, (yc - t.oy) * ny - t.ox * nx, v0, v1);
    if (lo >= hi) continue;
    double first = std::max(std::ceil(lo - 0.5), 0.0);
    double end = std::min(std::ceil(hi - 0.5), static_cast<double>(s.width));
    if (first >= end) continue;
    int64_t x0 = static_cast<int64_t>(first), x1 = static_cast<int64_t>(end);
    Rect rect{static_cast<int32_t>(x0), static_cast<int32_t>(y), static_cast<int32_t>(x1),
              static_cast<int32_t>(y + 1)};
    FillRect(s, rect, index);
  }
}

// The UTF-8 character that starts at `text`; `remaining` > 0. A byte that
// starts no well-formed character (overlong forms, surrogates and values
// past U+10FFFF included) is one invalid character, and reading goes on at
// the next byte.
SjisChar DecodeUtf8(const uint8_t* text, size_t remaining) {
  const uint8_t lead = text[0];
  if (lead < 0x80) return {lead, 1};
  int32_t length = 0;
  char32_t code = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {kInvalidSjis, 1};
  }
  if (remaining < static_cast<size_t>(length)) return {kInvalidSjis, 1};
  for (int32_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return {kInvalidSjis, 1};
    code = (code << 6) | (text[i] & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return {kInvalidSjis, 1};
  }
  return {code, length};
}

enum class Encoding { kShiftJis, kUtf8 };

// Calls `each` with every character of the text, invalid bytes included.
template <typename Each>
void ForEachChar(Encoding encoding, const uint8_t* text, size_t length, Each each) {
  size_t i = 0;
  while (i < length) {
    SjisChar c = encoding == Encoding::kUtf8 ? DecodeUtf8(text + i, length - i)
                                             : DecodeSjis(text + i, length - i);
    each(c.code == kInvalidSjis ? RealFont::kInvalidChar : c.code);
    i += static_cast<size_t>(c.length);
  }
}

// Text along the surface's rows: every position is a whole pixel, so the
// box, the glyphs and the lines land exactly.
// The width of the text along its line, in whole pixels.
int64_t LevelExtent(Encoding encoding, RealFont& real, const uint8_t* bytes, size_t length) {
  int64_t extent = 0;
  ForEachChar(encoding, bytes, length, [&](char32_t code) { extent += real.BoxFor(code).advance; });
  return extent;
}

void DrawLevel(Encoding encoding, const Surface& surface, const Font& font, RealFont& real,
               int32_t x, int32_t y, const uint8_t* bytes, size_t length, bool opaque,
               uint8_t text_index, uint8_t bk_index) {
  const int64_t extent = LevelExtent(encoding, real, bytes, length);
  int64_t left = x, top = y;
  int64_t right = left + extent, bottom = top + real.cell_height();

  Rect rect;
  if (opaque && ClipToSurface(surface, left, top, right, bottom, &rect))
    FillRect(surface, rect, bk_index);

  int64_t pen = left;
  int64_t baseline = top + real.ascent();
  ForEachChar(encoding, bytes, length, [&](char32_t code) {
    const GlyphBox box = real.BoxFor(code);
    if (Meets(surface, box, pen, baseline))
      InkAt(surface, real.GlyphFor(code), pen, baseline, text_index);
    pen += box.advance;
  });

  if (font.underline) {
    int64_t line = top + real.underline_top();
    if (ClipToSurface(surface, left, line, right, line + real.underline_thickness(), &rect))
      FillRect(surface, rect, text_index);
  }
  if (font.strike_out) {
    int64_t line = top + real.strike_top();
    if (ClipToSurface(surface, left, line, right, line + real.strike_thickness(), &rect))
      FillRect(surface, rect, text_index);
  }
}

// Text turned by the font's escapement about the top-left of its cell.
void DrawTurned(const Surface& surface, const Font& font, RealFont& real, int32_t x, int32_t y,
                const uint8_t* bytes, size_t length, bool opaque, uint8_t text_index,
                uint8_t bk_index) {
  Turned turned{static_cast<double>(x), static_cast<double>(y), real.cos(), real.sin()};
  int64_t step_x = 0, step_y = 0;
  ForEachChar(Encoding::kShiftJis, bytes, length, [&](char32_t code) {
    const GlyphBox box = real.BoxFor(code);
    step_x += box.step_x_26_6;
    step_y += box.step_y_26_6;
  });
  // The length of the line: the whole advance taken along its direction.
  double extent =
      (static_cast<double>(step_x) * turned.cos - static_cast<double>(step_y) * turned.sin) / 64.0;
  if (opaque) FillTurned(surface, turned, 0, extent, 0, real.cell_height(), bk_index);

  double pen_x = x + real.ascent() * turned.sin;
  double pen_y = y + real.ascent() * turned.cos;
  ForEachChar(Encoding::kShiftJis, bytes, length, [&](char32_t code) {
    const GlyphBox box = real.BoxFor(code);
    int64_t x = std::llround(pen_x), y = std::llround(pen_y);
    if (Meets(surface, box, x, y)) InkAt(surface, real.GlyphFor(code), x, y, text_index);
    pen_x += box.step_x_26_6 / 64.0;
    pen_y += box.step_y_26_6 / 64.0;
  });
  if (font.underline)
    FillTurned(surface, turned, 0, extent, real.underline_top(),
               real.underline_top() + real.underline_thickness(), text_index);
  if (font.strike_out)
    FillTurned(surface, turned, 0, extent, real.strike_top(),
               real.strike_top() + real.strike_thickness(), text_index);
}

}  // namespace
}  // namespace zgdi

using namespace zgdi;

int32_t TextOutA(std::intptr_t dc, int32_t x, int32_t y, const char* text, int32_t count) {
  if (count < 0 || (count > 0 && text == nullptr)) return 0;
  std::lock_guard guard(TableLock());
  DeviceContext* context = FindDC(dc);
  if (context == nullptr) return 0;
  // The text ends at its NUL even when the count says more.
  size_t length = count == 0 ? 0 : strnlen(text, static_cast<size_t>(count));
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);

  const Font* font = context->font.get();
  RealFont* real = font != nullptr ? font->real.get() : nullptr;
  if (real == nullptr) return 1;

  Surface surface{context->pixels, context->width, context->height, context->pitch};
  uint8_t text_index = sh::NearestPaletteIndex(context->palette, context->text_color);
  uint8_t bk_index = sh::NearestPaletteIndex(context->palette, context->bk_color);

  if (real->key().escapement == 0) {
    DrawLevel(Encoding::kShiftJis, surface, *font, *real, x, y, bytes, length,
              context->bk_mode == 2, text_index, bk_index);
  } else {
    DrawTurned(surface, *font, *real, x, y, bytes, length, context->bk_mode == 2, text_index,
               bk_index);
  }
  return 1;
}

int32_t ZgdiDrawTextUtf8(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x,
                       int32_t y, const char* utf8, uint8_t index, const char* face, int32_t size) {
  if (!utf8 || size < 1 || size > kMaxTextSize) return -1;
  if (pixels && (width < 0 || height < 0 || pitch < width)) return -1;
  const std::string_view face_utf8 = face && *face ? face : "sans-serif";
  std::lock_guard guard(TableLock());
  // A program draws the same face and size frame after frame: the font made
  // last serves again without a look-up.
  static std::string& last_face = *new std::string;
  static int32_t last_size = 0;
  static std::shared_ptr<const Font>& last_font = *new std::shared_ptr<const Font>;
  if (!last_font || last_size != size || last_face != face_utf8) {
    // Charset 1: any face the name asks for, no language preferred.
    last_font = MakeFont(size, 0, 0, 400, false, false, false, 1, 0, std::string(face_utf8));
    last_face = face_utf8;
    last_size = size;
  }
  RealFont* real = last_font->real.get();
  if (real == nullptr) return -1;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8);
  const size_t length = std::strlen(utf8);
  const int64_t extent = LevelExtent(Encoding::kUtf8, *real, bytes, length);
  if (pixels) {
    const Surface surface{pixels, width, height, pitch};
    DrawLevel(Encoding::kUtf8, surface, *last_font, *real, x, y, bytes, length, false, index, 0);
  }
  return static_cast<int32_t>(std::min<int64_t>(extent, INT32_MAX));
}
