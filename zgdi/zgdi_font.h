// Inside libzgdi: fonts. A font handle names a Font (what CreateFontA was
// asked for); behind it stands a RealFont, a FreeType face at one size and
// style, shared by every Font that asks for the same thing and kept in a
// small cache, so creating the same font every frame costs a table look-up.
// SPDX-License-Identifier: Zlib
#pragma once

#include <ft2build.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include FT_FREETYPE_H

namespace zgdi {

// Where a glyph's bitmap lies and how far it moves the pen. `left` and `top`
// place the bitmap against the pen on the baseline (top is upwards, as
// FreeType gives it).
struct GlyphBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t rows = 0;
  int32_t advance = 0;  // whole pixels along the line of text
  // The advance as a vector in 26.6 pixels, y down, for rotated text.
  int64_t step_x_26_6 = 0;
  int64_t step_y_26_6 = 0;
};

// One rendered glyph: its exact box, and one byte per pixel, 1 where ink, so
// the drawing loop reads no bits.
struct Glyph : GlyphBox {
  std::vector<uint8_t> ink;
};

// A face file opened at one size and style, with its cell metrics in whole
// pixels and the glyphs rendered so far.
class RealFont {
 public:
  // What the face is opened for. `height` is as CreateFontA takes it, never
  // 0: positive the cell height, negative the character (em) height.
  struct Key {
    std::string file;
    int32_t index = 0;
    int32_t height = 0;
    int32_t width = 0;  // average character width, 0 for the face's own
    // Asked for; drawn by the face itself when it has the style, else
    // synthesised.
    bool bold = false;
    bool italic = false;
    int32_t escapement = 0;  // tenths of a degree anticlockwise, 0..3599
    bool operator==(const Key&) const = default;
  };

  ~RealFont();
  RealFont(const RealFont&) = delete;
  RealFont& operator=(const RealFont&) = delete;

  // Opens the face; nullptr when the file cannot be read as a scalable font.
  static std::shared_ptr<RealFont> Open(FT_Library library, const Key& key);

  // The glyph for a code point; kInvalidChar asks for the replacement.
  // The reference stays good until the next call.
  const Glyph& GlyphFor(char32_t code);
  // The same glyph's advance, and a box that holds all of its ink, without
  // rendering it: a glyph of a large font costs a megabyte of pixels, so
  // drawing renders only the glyphs whose box meets the surface.
  GlyphBox BoxFor(char32_t code);

  int32_t ascent() const { return ascent_; }
  int32_t descent() const { return descent_; }
  int32_t cell_height() const { return ascent_ + descent_; }
  // Line offsets below the top of the cell, and their thickness.
  int32_t underline_top() const { return underline_top_; }
  int32_t strike_top() const { return strike_top_; }
  int32_t underline_thickness() const { return underline_thickness_; }
  int32_t strike_thickness() const { return strike_thickness_; }
  const Key& key() const { return key_; }
  // Direction of the line of text and of "down" across it, on the surface
  // (y down): (cos, -sin) and (sin, cos) of the escapement.
  double cos() const { return cos_; }
  double sin() const { return sin_; }

  static constexpr char32_t kInvalidChar = 0xFFFFFFFF;
  // Glyphs kept per face before the cache starts again; a screen of
  // Japanese text uses a few hundred.
  static constexpr size_t kGlyphCacheLimit = 1024;
  // And ink bytes, for very large sizes.
  static constexpr size_t kGlyphBytesLimit = size_t{2} << 20;
  // Boxes kept per face before that cache starts again.
  static constexpr size_t kBoxCacheLimit = 4096;

 private:
  RealFont() = default;
  Glyph Render(char32_t code);
  GlyphBox Measure(char32_t code);
  // Loads the glyph's outline into the slot of this face or of the
  // fallback face that has the character; that face, or null on failure.
  RealFont* Load(char32_t code);
  // The advance of the glyph in the face's slot, as drawing steps it.
  void SetAdvance(GlyphBox& box) const;
  // A Japanese face at the same size and style for the characters that this
  // face lacks, as the original platform links fonts; nullptr when there is
  // none or this is it.
  RealFont* Fallback();

  FT_Face face_ = nullptr;
  Key key_;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
  int32_t underline_top_ = 0;
  int32_t strike_top_ = 0;
  int32_t underline_thickness_ = 1;
  int32_t strike_thickness_ = 1;
  bool embolden_ = false;
  bool oblique_ = false;
  double cos_ = 1.0;
  double sin_ = 0.0;
  std::unordered_map<char32_t, Glyph> glyphs_;
  size_t glyph_bytes_ = 0;
  std::unordered_map<char32_t, GlyphBox> boxes_;
  std::shared_ptr<RealFont> fallback_;
  bool fallback_tried_ = false;
};

// What a font handle stands for. `real` may be null when no face could be
// opened at all; drawing then fills the opaque box and nothing else.
struct Font {
  std::shared_ptr<RealFont> real;
  bool underline = false;
  bool strike_out = false;
};

// Builds the font that the arguments of CreateFontA ask for. Caller holds
// TableLock().
std::shared_ptr<const Font> MakeFont(int32_t height, int32_t width, int32_t escapement,
                                     int32_t weight, bool italic, bool underline, bool strike_out,
                                     uint32_t charset, uint32_t pitch_and_family,
                                     const std::string& face_utf8);

}  // namespace zgdi
