// What the text layer's tests share: an 8-bit surface with guard bytes all
// round it, a palette with known entries, and Shift-JIS from UTF-8.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zgdi_internal.h"

namespace zgdi_test {

// Palette indices with known colours. Entries not named here are a dark
// grey that no test colour is near.
constexpr uint8_t kBlack = 3;
constexpr uint8_t kWhite = 7;
constexpr uint8_t kRed = 9;         // 255, 0, 0
constexpr uint8_t kBlue = 11;       // 0, 0, 255
constexpr uint8_t kRedTwin = 14;    // the same colour as kRed: the lower index wins
constexpr uint8_t kNearGreen = 20;  // 0, 200, 0
constexpr uint8_t kScene = 200;     // what the surface holds before drawing
constexpr uint8_t kGuard = 0xA5;    // bytes around the surface

std::vector<uint8_t> TestPalette();

// A width x height surface inside a larger buffer: guard rows above and
// below, guard columns on the right (pitch > width) and before the first
// pixel, so any write outside the surface shows.
class Canvas {
 public:
  Canvas(int32_t width, int32_t height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  std::intptr_t dc() const { return dc_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint8_t at(int32_t x, int32_t y) const;
  void Fill(uint8_t index);
  bool GuardsIntact() const;
  std::vector<uint8_t>& palette() { return palette_; }

  // The smallest rectangle holding every pixel that is not kScene; false
  // when nothing was drawn.
  struct Box {
    int32_t x0, y0, x1, y1;
  };
  bool Changed(Box* box) const;
  int32_t Count(uint8_t index) const;

 private:
  static constexpr int32_t kPad = 64;
  int32_t width_, height_, pitch_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> palette_;
  std::intptr_t dc_ = 0;
  uint8_t* origin();
  const uint8_t* origin() const;
};

// UTF-8 to code page 932 bytes, through iconv.
std::string Sjis(const std::string& utf8);

// The four face names the demo can ask for, UTF-8.
extern const char* const kFaceNames[4];

// CreateFontA with the demo's defaults for the rest.
std::intptr_t MakeFont(int32_t height, const std::string& face_utf8, int32_t weight = 400,
                       bool italic = false, bool underline = false, bool strike_out = false,
                       int32_t width = 0);

// TextOutA of a byte string, the count being its size.
int32_t Draw(std::intptr_t dc, int32_t x, int32_t y, const std::string& bytes);

}  // namespace zgdi_test
