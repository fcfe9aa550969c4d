// Fonts of the text layer: CreateFontA, face names through fontconfig with
// the original platform's names mapped onto installed faces, and the caches
// that make the demo's one font per frame cheap: names to files, and faces
// at a size with their rendered glyphs. Every cache has a fixed bound.
// SPDX-License-Identifier: Zlib
#include "zgdi_font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <optional>

#include "sh_faces.h"
#include "zgdi_dc.h"
#include "zgdi_sjis.h"
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "zgdi_internal.h"

namespace zgdi {
namespace {

// Cell height of a font asked for with height 0.
constexpr int32_t kDefaultCellHeight = 16;
// Sizes beyond this are clamped: a glyph must fit in memory.
constexpr int32_t kMaxPixelSize = 1024;
constexpr size_t kRealFontCacheLimit = 16;
constexpr size_t kNameCacheLimit = 64;
constexpr size_t kFontCacheLimit = 16;

constexpr uint32_t kShiftJisCharset = 128;
constexpr uint32_t kFixedPitch = 1;
constexpr uint32_t kFamilyRoman = 0x10;
constexpr uint32_t kFamilyModern = 0x30;

// Shear of a synthesised italic, about 12 degrees, in 16.16.
constexpr FT_Fixed kObliqueShear = 0x0366A;

// Faces live as long as the process: fonts may be selected into contexts
// that outlive any static destructor, so the library is never released.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return static_cast<FT_Library>(nullptr);
    return lib;
  }();
  return library;
}

int32_t RoundDiv(int64_t num, int64_t den) {
  if (den <= 0) return 0;
  return static_cast<int32_t>(num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den));
}

// Recent answers, the latest first, at most `limit` of them: the demo asks
// the same few questions every frame.
template <typename Key, typename Value>
class RecentAnswers {
 public:
  explicit RecentAnswers(size_t limit) : limit_(limit) {}

  // The answer for `key`, from `make()` when it is not among them.
  template <typename Make>
  const Value& Get(const Key& key, Make make) {
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
      if (it->first == key) {
        answers_.splice(answers_.begin(), answers_, it);
        return answers_.front().second;
      }
    }
    answers_.emplace_front(key, make());
    if (answers_.size() > limit_) answers_.pop_back();
    return answers_.front().second;
  }

 private:
  size_t limit_;
  std::list<std::pair<Key, Value>> answers_;
};

// --- Face names --------------------------------------------------------

struct NameKey {
  std::string face;
  bool bold;
  bool italic;
  uint32_t charset;
  uint32_t pitch_and_family;
  bool operator==(const NameKey&) const = default;
};

struct ResolvedFace {
  std::string file;
  int32_t index = 0;
  bool force_bold = false;
};

// The original platform's face names reach their stand-ins through our own
// fontconfig file (sh_faces.h), loaded before the first question.
std::optional<ResolvedFace> Match(const NameKey& key) {
  const std::string& family = key.face;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return std::nullopt;
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // When the name is unknown here, the pitch and family and the character
  // set still steer the choice the way the caller meant.
  uint32_t generic = key.pitch_and_family & 0xF0;
  const char* fallback = "sans-serif";
  if (generic == kFamilyRoman) fallback = "serif";
  if (generic == kFamilyModern || (key.pitch_and_family & 0x03) == kFixedPitch)
    fallback = "monospace";
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fallback));
  if (key.charset == kShiftJisCharset)
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern, FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  // A face that is bold at any weight (System) asks for it here.
  const bool force_bold = sh::AsksForBold(pattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;

  std::optional<ResolvedFace> resolved;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
    ResolvedFace r;
    r.file = reinterpret_cast<const char*>(file);
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    r.index = index;
    r.force_bold = force_bold;
    resolved = std::move(r);
  }
  FcPatternDestroy(match);
  return resolved;
}

// fontconfig answers in a millisecond or so.
std::optional<ResolvedFace> FindFace(const NameKey& key) {
  static const bool initialised = sh::LoadFaceNames();
  if (!initialised) return std::nullopt;
  static auto& cache = *new RecentAnswers<NameKey, std::optional<ResolvedFace>>(kNameCacheLimit);
  return cache.Get(key, [&key] { return Match(key); });
}

// --- Faces at a size ------------------------------------------------------

std::shared_ptr<RealFont> CachedRealFont(const RealFont::Key& key) {
  // Never destroyed, like the FreeType library that its faces need.
  static auto& cache = *new std::list<std::shared_ptr<RealFont>>;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if ((*it)->key() == key) {
      cache.splice(cache.begin(), cache, it);
      return cache.front();
    }
  }
  FT_Library library = Library();
  if (library == nullptr) return nullptr;
  std::shared_ptr<RealFont> real = RealFont::Open(library, key);
  if (real == nullptr) return nullptr;
  cache.push_front(real);
  if (cache.size() > kRealFontCacheLimit) cache.pop_back();
  return real;
}

}  // namespace

RealFont::~RealFont() {
  if (face_ != nullptr) FT_Done_Face(face_);
}

std::shared_ptr<RealFont> RealFont::Open(FT_Library library, const Key& key) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, key.file.c_str(), key.index, &face) != 0) return nullptr;
  std::shared_ptr<RealFont> real(new RealFont());
  real->face_ = face;
  real->key_ = key;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;

  // The cell is the OS/2 table's usWinAscent and usWinDescent where the
  // face has them, as the original platform measures it; otherwise the
  // hhea metrics.
  int64_t units = face->units_per_EM;
  int64_t asc = face->ascender;
  int64_t desc = -face->descender;
  int64_t avg_width = 0;
  int64_t strike_pos = 0, strike_size = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      asc = os2->usWinAscent;
      desc = os2->usWinDescent;
    }
    avg_width = os2->xAvgCharWidth;
    strike_pos = os2->yStrikeoutPosition;
    strike_size = os2->yStrikeoutSize;
  }
  if (asc + desc <= 0) {
    asc = units * 4 / 5;
    desc = units - asc;
  }

  // Sizes in 26.6 pixels; at 72 dpi a point is a pixel.
  int64_t y_ppem_26_6 = 0;
  if (key.height > 0) {
    y_ppem_26_6 = int64_t{key.height} * units * 64 / (asc + desc);
    real->ascent_ = RoundDiv(int64_t{key.height} * asc, asc + desc);
    real->descent_ = key.height - real->ascent_;
  } else {
    int64_t em = -int64_t{key.height};
    y_ppem_26_6 = em * 64;
    real->ascent_ = RoundDiv(em * asc, units);
    real->descent_ = RoundDiv(em * desc, units);
  }
  y_ppem_26_6 = std::max<int64_t>(y_ppem_26_6, 64);
  int64_t x_ppem_26_6 = y_ppem_26_6;
  if (key.width > 0)
    x_ppem_26_6 = avg_width > 0 ? int64_t{key.width} * units * 64 / avg_width : key.width * 128;
  x_ppem_26_6 = std::max<int64_t>(x_ppem_26_6, 64);
  if (FT_Set_Char_Size(face, x_ppem_26_6, y_ppem_26_6, 72, 72) != 0) return nullptr;
  // Whether the face has the style is asked of the face itself: the match
  // that fontconfig returns already carries the weight and slant that its
  // own synthesis would give.
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  bool face_bold = os2 != nullptr && os2->usWeightClass != 0
                       ? os2->usWeightClass >= 600
                       : (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  real->embolden_ = key.bold && !face_bold;
  real->oblique_ = key.italic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
  if (key.escapement != 0) {
    double angle = key.escapement * (M_PI / 1800.0);
    real->cos_ = std::cos(angle);
    real->sin_ = std::sin(angle);
  }
  if (real->oblique_ || key.escapement != 0) {
    // Rotation after shear, in FreeType's y-up space.
    double shear = real->oblique_ ? kObliqueShear / 65536.0 : 0.0;
    double c = real->cos_, s = real->sin_;
    auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); };
    FT_Matrix m = {fixed(c), fixed(c * shear - s), fixed(s), fixed(s * shear + c)};
    FT_Set_Transform(face, &m, nullptr);
  }

  // Underline and strike-out as offsets from the top of the cell, kept
  // inside the cell so that they never reach past the opaque box.
  int64_t y_scale = y_ppem_26_6;  // 26.6 pixels per em
  auto to_pixels = [&](int64_t v) { return RoundDiv(v * y_scale, units * 64); };
  int32_t cell = real->cell_height();
  auto place = [&](int32_t offset_up, int64_t thickness_units, int32_t* top, int32_t* thick) {
    *thick = std::clamp(to_pixels(thickness_units), 1, std::max(cell, 1));
    *top = std::clamp(real->ascent_ - offset_up - *thick / 2, 0, std::max(cell - *thick, 0));
  };
  int32_t underline_up = face->underline_position != 0 ? to_pixels(face->underline_position)
                                                       : -std::max(1, real->descent_ / 2);
  place(underline_up, face->underline_thickness, &real->underline_top_,
        &real->underline_thickness_);
  int32_t strike_up = strike_pos > 0 ? to_pixels(strike_pos) : real->ascent_ / 3;
  place(strike_up, strike_size > 0 ? strike_size : face->underline_thickness, &real->strike_top_,
        &real->strike_thickness_);
  return real;
}

RealFont* RealFont::Fallback() {
  if (!fallback_tried_) {
    fallback_tried_ = true;
    std::optional<ResolvedFace> resolved =
        FindFace({"", key_.bold, key_.italic, kShiftJisCharset, 0});
    if (resolved && (resolved->file != key_.file || resolved->index != key_.index)) {
      Key key = key_;
      key.file = resolved->file;
      key.index = resolved->index;
      fallback_ = CachedRealFont(key);
    }
  }
  return fallback_.get();
}

RealFont* RealFont::Load(char32_t code) {
  FT_UInt index = code == kInvalidChar ? 0 : FT_Get_Char_Index(face_, code);
  if (index == 0 && code != kInvalidChar) {
    RealFont* other = Fallback();
    if (other != nullptr && FT_Get_Char_Index(other->face_, code) != 0) return other->Load(code);
  }
  if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return nullptr;
  return this;
}

void RealFont::SetAdvance(GlyphBox& box) const {
  const FT_GlyphSlot slot = face_->glyph;
  // With a rotation set, FreeType turns the advance too. A synthesised bold
  // doubles every stroke one pixel to the right, so the glyph grows by one
  // pixel and so does its advance.
  int32_t extra = embolden_ ? 1 : 0;
  box.step_x_26_6 = slot->advance.x + std::lround(extra * 64 * cos_);
  box.step_y_26_6 = -slot->advance.y - std::lround(extra * 64 * sin_);
  box.advance =
      extra +
      (key_.escapement == 0
           ? static_cast<int32_t>((slot->advance.x + 32) >> 6)
           : static_cast<int32_t>(std::lround(std::hypot(slot->advance.x, slot->advance.y) / 64)));
}

Glyph RealFont::Render(char32_t code) {
  Glyph glyph;
  RealFont* owner = Load(code);
  if (owner == nullptr) return glyph;
  owner->SetAdvance(glyph);
  FT_GlyphSlot slot = owner->face_->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
  int32_t extra = owner->embolden_ ? 1 : 0;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.rows = static_cast<int32_t>(bitmap.rows);
  glyph.width = static_cast<int32_t>(bitmap.width) + (bitmap.width > 0 ? extra : 0);
  glyph.ink.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
  for (int32_t row = 0; row < glyph.rows; ++row) {
    const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    uint8_t* dst = glyph.ink.data() + static_cast<size_t>(row) * glyph.width;
    for (uint32_t col = 0; col < bitmap.width; ++col) {
      if (src[col >> 3] & (0x80 >> (col & 7))) {
        dst[col] = 1;
        if (extra) dst[col + 1] = 1;
      }
    }
  }
  return glyph;
}

GlyphBox RealFont::Measure(char32_t code) {
  GlyphBox box;
  RealFont* owner = Load(code);
  if (owner == nullptr) return box;
  owner->SetAdvance(box);
  const FT_GlyphSlot slot = owner->face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return box;
  // The rendered bitmap covers the outline's control box rounded out to
  // whole pixels, a line thinner than a pixel included; one pixel more on
  // every side, and the bold's extra column, keep the box on the safe side
  // of any rounding.
  FT_BBox cbox;
  FT_Outline_Get_CBox(&slot->outline, &cbox);
  const int64_t x0 = (cbox.xMin >> 6) - 1, x1 = ((cbox.xMax + 63) >> 6) + 2;
  const int64_t y0 = (cbox.yMin >> 6) - 1, y1 = ((cbox.yMax + 63) >> 6) + 1;
  box.left = static_cast<int32_t>(x0);
  box.top = static_cast<int32_t>(y1);
  box.width = static_cast<int32_t>(x1 - x0);
  box.rows = static_cast<int32_t>(y1 - y0);
  return box;
}

const Glyph& RealFont::GlyphFor(char32_t code) {
  auto it = glyphs_.find(code);
  if (it != glyphs_.end()) return it->second;
  if (glyphs_.size() >= kGlyphCacheLimit || glyph_bytes_ >= kGlyphBytesLimit) {
    glyphs_.clear();
    glyph_bytes_ = 0;
  }
  Glyph& glyph = glyphs_.emplace(code, Render(code)).first->second;
  glyph_bytes_ += glyph.ink.size();
  return glyph;
}

GlyphBox RealFont::BoxFor(char32_t code) {
  auto it = glyphs_.find(code);
  if (it != glyphs_.end()) return it->second;
  auto box = boxes_.find(code);
  if (box != boxes_.end()) return box->second;
  if (boxes_.size() >= kBoxCacheLimit) boxes_.clear();
  return boxes_.emplace(code, Measure(code)).first->second;
}

std::shared_ptr<const Font> MakeFont(int32_t height, int32_t width, int32_t escapement,
                                     int32_t weight, bool italic, bool underline, bool strike_out,
                                     uint32_t charset, uint32_t pitch_and_family,
                                     const std::string& face_utf8) {
  auto font = std::make_shared<Font>();
  font->underline = underline;
  font->strike_out = strike_out;

  NameKey name{face_utf8, weight >= 600, italic, charset, pitch_and_family};
  std::optional<ResolvedFace> resolved = FindFace(name);
  if (!resolved && !face_utf8.empty()) {
    name.face.clear();
    resolved = FindFace(name);
  }
  if (!resolved) return font;

  RealFont::Key key;
  key.file = resolved->file;
  key.index = resolved->index;
  int64_t h = height == 0 ? kDefaultCellHeight : height;
  key.height = static_cast<int32_t>(std::clamp<int64_t>(h, -kMaxPixelSize, kMaxPixelSize));
  key.width = static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{width}), kMaxPixelSize));
  key.bold = name.bold || resolved->force_bold;
  key.italic = italic;
  key.escapement = static_cast<int32_t>(((int64_t{escapement} % 3600) + 3600) % 3600);
  font->real = CachedRealFont(key);
  return font;
}

namespace {

// What of CreateFontA's arguments shapes the font: the face as given, cut
// where its conversion cuts it.
struct FontRequest {
  int32_t height, width, escapement, weight;
  bool italic, underline, strike_out;
  uint32_t charset, pitch_and_family;
  std::array<char, kMaxFaceBytes + 1> face{};
  bool operator==(const FontRequest&) const = default;
};

// A font never changes once made, so the one made for the same request
// serves again: the demo makes the same font every frame, and then neither
// converts its name nor allocates. Caller holds TableLock().
std::shared_ptr<const Font> CachedFont(const FontRequest& r) {
  static auto& cache =
      *new RecentAnswers<FontRequest, std::shared_ptr<const Font>>(kFontCacheLimit);
  return cache.Get(r, [&r] {
    return MakeFont(r.height, r.width, r.escapement, r.weight, r.italic, r.underline, r.strike_out,
                    r.charset, r.pitch_and_family, Cp932ToUtf8(r.face.data()));
  });
}

}  // namespace

}  // namespace zgdi

using namespace zgdi;

std::intptr_t CreateFontA(int32_t height, int32_t width, int32_t escapement, int32_t orientation,
                          int32_t weight, uint32_t italic, uint32_t underline, uint32_t strike_out,
                          uint32_t charset, uint32_t out_precision, uint32_t clip_precision,
                          uint32_t quality, uint32_t pitch_and_family, const char* face) {
  // The orientation of each character follows the escapement, as on the
  // original platform outside its advanced graphics mode; an 8-bit surface
  // takes no anti-aliasing, so the precisions and the quality change
  // nothing.
  (void)orientation;
  (void)out_precision;
  (void)clip_precision;
  (void)quality;
  FontRequest request{
      height,         width,           escapement,     std::clamp(weight, 0, 1000), italic != 0,
      underline != 0, strike_out != 0, charset & 0xFF, pitch_and_family & 0xFF};
  if (face != nullptr) std::memcpy(request.face.data(), face, strnlen(face, kMaxFaceBytes));
  std::lock_guard guard(TableLock());
  return AddFont(CachedFont(request));
}
