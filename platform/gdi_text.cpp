// TextOutA: Shift-JIS text drawn on a device context's 8-bit surface in the
// selected font, called by the programs once per line of text. The checking
// half decodes, measures and clips; the pixel routines below it trust their
// rectangles.
#include <algorithm>
#include <cstring>

#include "gdi_font.h"
#include "gdi_objects.h"
#include "gdi_sjis.h"

#pragma GCC visibility push(default)
#include "gdi.h"
#pragma GCC visibility pop

namespace zgdi {
namespace {

struct Surface {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;
};

// A rectangle already inside the surface: x0 < x1, y0 < y1.
struct Span {
  int32_t x0, y0, x1, y1;
};

// The part of [x0, x1) x [y0, y1) that lies on the surface; false when none.
bool ClipToSurface(const Surface& s, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Span* out) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, s.width);
  y1 = std::min<int64_t>(y1, s.height);
  if (x0 >= x1 || y0 >= y1) return false;
  *out = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
          static_cast<int32_t>(y1)};
  return true;
}

// The palette entry nearest to a 0x00BBGGRR colour by squared distance,
// the lowest index among equals. The palette is read now, so a colour
// follows the palette in force.
uint8_t NearestIndex(const uint8_t* palette, uint32_t rgb) {
  int32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  int32_t best = 0;
  int32_t best_distance = INT32_MAX;
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t* e = palette + i * 4;
    int32_t dr = e[0] - r, dg = e[1] - g, db = e[2] - b;
    int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

void FillSpan(const Surface& s, const Span& r, uint8_t index) {
  uint8_t* row = s.pixels + static_cast<ptrdiff_t>(r.y0) * s.pitch + r.x0;
  size_t width = static_cast<size_t>(r.x1 - r.x0);
  for (int32_t y = r.y0; y < r.y1; ++y, row += s.pitch) std::memset(row, index, width);
}

// Sets the inked pixels of `glyph`, whose top-left lands at (gx, gy);
// `r` is the part of the glyph box on the surface.
void InkGlyph(const Surface& s, const Glyph& glyph, int64_t gx, int64_t gy, const Span& r,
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

// Calls `each` with every character of the text, invalid bytes included.
template <typename Each>
void ForEachChar(const uint8_t* text, size_t length, Each each) {
  size_t i = 0;
  while (i < length) {
    SjisChar c = DecodeSjis(text + i, length - i);
    each(c.code == kInvalidSjis ? RealFont::kInvalidChar : c.code);
    i += static_cast<size_t>(c.length);
  }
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
  uint8_t text_index = NearestIndex(context->palette, context->text_color);
  uint8_t bk_index = NearestIndex(context->palette, context->bk_color);

  int64_t extent = 0;
  ForEachChar(bytes, length, [&](char32_t code) { extent += real->GlyphFor(code).advance; });
  int64_t left = x, top = y;
  int64_t right = left + extent, bottom = top + real->cell_height();

  Span span;
  if (context->bk_mode == 2 && ClipToSurface(surface, left, top, right, bottom, &span))
    FillSpan(surface, span, bk_index);

  int64_t pen = left;
  int64_t baseline = top + real->ascent();
  ForEachChar(bytes, length, [&](char32_t code) {
    const Glyph& glyph = real->GlyphFor(code);
    int64_t gx = pen + glyph.left, gy = baseline - glyph.top;
    if (ClipToSurface(surface, gx, gy, gx + glyph.width, gy + glyph.rows, &span))
      InkGlyph(surface, glyph, gx, gy, span, text_index);
    pen += glyph.advance;
  });

  if (font->underline) {
    int64_t line = top + real->underline_top();
    if (ClipToSurface(surface, left, line, right, line + real->underline_thickness(), &span))
      FillSpan(surface, span, text_index);
  }
  if (font->strike_out) {
    int64_t line = top + real->strike_top();
    if (ClipToSurface(surface, left, line, right, line + real->strike_thickness(), &span))
      FillSpan(surface, span, text_index);
  }
  return 1;
}
