// The surface, palette and text helpers of the text layer's tests.
// SPDX-License-Identifier: Zlib
#include "zgdi_test_support.h"

#include <iconv.h>

#include <cstring>
#include <stdexcept>

namespace zgdi_test {

// Held as UTF-8; MakeFont converts each to code page 932 before CreateFontA sees it.
const char* const kFaceNames[4] = {"System", "Terminal", "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝"};

// Four bytes per entry for 256 entries; every entry starts as grey 60, 60, 60 and only the named
// indices are overwritten, the fourth byte staying 0.
std::vector<uint8_t> TestPalette() {
  std::vector<uint8_t> p(1024);
  for (int i = 0; i < 256; ++i) {
    p[i * 4 + 0] = 60;
    p[i * 4 + 1] = 60;
    p[i * 4 + 2] = 60;
  }
  auto set = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
    p[i * 4 + 0] = r;
    p[i * 4 + 1] = g;
    p[i * 4 + 2] = b;
  };
  set(kBlack, 0, 0, 0);
  set(kWhite, 255, 255, 255);
  set(kRed, 255, 0, 0);
  set(kBlue, 0, 0, 255);
  set(kRedTwin, 255, 0, 0);
  set(kNearGreen, 0, 200, 0);
  set(kScene, 90, 140, 100);
  return p;
}

// For width 8 and height 8: pitch 21, and the buffer is 21 × (8 + 128) + 128 = 2984 bytes, all
// kGuard until Fill.
Canvas::Canvas(int32_t width, int32_t height)
    : width_(width),
      height_(height),
      pitch_(width + 13),
      buffer_(static_cast<size_t>(pitch_) * (height + 2 * kPad) + 2 * kPad, kGuard),
      palette_(TestPalette()) {
  // Filled before the context exists, so every surface pixel starts as kScene and Changed sees
  // only what was drawn.
  Fill(kScene);
  dc_ = ZgdiCreateSurfaceDC(origin(), width_, height_, pitch_, palette_.data());
  // Throws so that no test goes on with a 0 handle.
  if (dc_ == 0) throw std::runtime_error("ZgdiCreateSurfaceDC failed");
}

Canvas::~Canvas() {
  ZgdiDeleteSurfaceDC(dc_);
}

uint8_t* Canvas::origin() {
  // kPad whole rows plus kPad bytes into the buffer, leaving guard bytes before the first pixel.
  return buffer_.data() + kPad + static_cast<size_t>(pitch_) * kPad;
}
const uint8_t* Canvas::origin() const {
  return buffer_.data() + kPad + static_cast<size_t>(pitch_) * kPad;
}

uint8_t Canvas::at(int32_t x, int32_t y) const {
  // No bounds check: callers keep x and y inside width × height.
  return origin()[y * pitch_ + x];
}

void Canvas::Fill(uint8_t index) {
  for (int32_t y = 0; y < height_; ++y) std::memset(origin() + y * pitch_, index, width_);
}

bool Canvas::GuardsIntact() const {
  const uint8_t* o = origin();
  for (size_t i = 0; i < buffer_.size(); ++i) {
    ptrdiff_t off = static_cast<ptrdiff_t>(i) - (o - buffer_.data());
    // Inside means within the surface rows and at a column below width; padding before the origin
    // and columns width to pitch − 1 must still hold kGuard.
    bool inside =
        off >= 0 && off < static_cast<ptrdiff_t>(pitch_) * height_ && off % pitch_ < width_;
    if (!inside && buffer_[i] != kGuard) return false;
  }
  return true;
}

bool Canvas::Changed(Box* box) const {
  // Starts inverted so the first changed pixel sets all four edges; a lone pixel at (2, 3) gives
  // 2, 3, 3, 4.
  Box b{width_, height_, -1, -1};
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x)
      if (at(x, y) != kScene) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
      }
  // x1 is still −1 only when no pixel changed; box is then left untouched.
  if (b.x1 < 0) return false;
  *box = b;
  return true;
}

int32_t Canvas::Count(uint8_t index) const {
  int32_t n = 0;
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) n += at(x, y) == index;
  return n;
}

std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 in iconv");
  // Twice the input plus 4 bytes; if the result would not fit, iconv returns −1 and this throws,
  // as for an unconvertible character.
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* o = out.data();
  size_t out_left = out.size();
  size_t r = iconv(cd, &in, &in_left, &o, &out_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("not convertible: " + utf8);
  // Trims the string to the bytes actually written.
  out.resize(out.size() - out_left);
  return out;
}

std::intptr_t MakeFont(int32_t height, const std::string& face_utf8, int32_t weight, bool italic,
                       bool underline, bool strike_out, int32_t width) {
  std::string face = Sjis(face_utf8);
  return CreateFontA(height, width, 0, 0, weight, italic, underline, strike_out, 128, 0, 0, 0, 0,
                     face.c_str());
}

int32_t Draw(std::intptr_t dc, int32_t x, int32_t y, const std::string& bytes) {
  // The byte count is the string's size, so embedded zero bytes are passed on as text.
  return TextOutA(dc, x, y, bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace zgdi_test
