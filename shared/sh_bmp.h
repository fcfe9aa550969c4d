// BMP files as bytes: the two header records in their on-disk layout, and a
// whole 8-bit picture. The one BMP writer for swatchgen's records
// (swatchgen/palette_file.cpp), the sprite sheet generator (tools/sheetgen)
// and the tests' fixtures. Header-only, so that a build-time tool needs no
// library.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sh {

// BITMAPFILEHEADER, kBmpFileHeaderSize bytes on disk.
struct BmpFileHeader {
  char bfType[2] = {0, 0};  // "BM"
  int32_t bfSize = 0;       // the whole file
  int16_t bfReserved1 = 0;
  int16_t bfReserved2 = 0;
  int32_t bfOffBits = 0;  // where the pixel rows start
};

// BITMAPINFOHEADER, kBmpInfoHeaderSize bytes on disk.
struct BmpInfoHeader {
  int32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // positive: bottom row first
  int16_t biPlanes = 0;
  int16_t biBitCount = 0;
  int32_t biCompression = 0;
  int32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  int32_t biClrUsed = 0;
  int32_t biClrImportant = 0;
};

// RGBQUAD, one entry of the colour table: blue first, 4 bytes on disk.
struct BmpRgbQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};

constexpr std::size_t kBmpFileHeaderSize = 14;
constexpr std::size_t kBmpInfoHeaderSize = 40;

namespace bmp_detail {
inline void Put(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline uint32_t Get(const uint8_t* in, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
  return value;
}
}  // namespace bmp_detail

// Little-endian, field by field.
inline void PutBmpFileHeader(uint8_t* out, const BmpFileHeader& h) {
  using bmp_detail::Put;
  out[0] = static_cast<uint8_t>(h.bfType[0]);
  out[1] = static_cast<uint8_t>(h.bfType[1]);
  Put(out + 2, static_cast<uint32_t>(h.bfSize), 4);
  Put(out + 6, static_cast<uint16_t>(h.bfReserved1), 2);
  Put(out + 8, static_cast<uint16_t>(h.bfReserved2), 2);
  Put(out + 10, static_cast<uint32_t>(h.bfOffBits), 4);
}

inline void PutBmpInfoHeader(uint8_t* out, const BmpInfoHeader& h) {
  using bmp_detail::Put;
  Put(out + 0, static_cast<uint32_t>(h.biSize), 4);
  Put(out + 4, static_cast<uint32_t>(h.biWidth), 4);
  Put(out + 8, static_cast<uint32_t>(h.biHeight), 4);
  Put(out + 12, static_cast<uint16_t>(h.biPlanes), 2);
  Put(out + 14, static_cast<uint16_t>(h.biBitCount), 2);
  Put(out + 16, static_cast<uint32_t>(h.biCompression), 4);
  Put(out + 20, static_cast<uint32_t>(h.biSizeImage), 4);
  Put(out + 24, static_cast<uint32_t>(h.biXPelsPerMeter), 4);
  Put(out + 28, static_cast<uint32_t>(h.biYPelsPerMeter), 4);
  Put(out + 32, static_cast<uint32_t>(h.biClrUsed), 4);
  Put(out + 36, static_cast<uint32_t>(h.biClrImportant), 4);
}

inline BmpFileHeader GetBmpFileHeader(const uint8_t* in) {
  using bmp_detail::Get;
  BmpFileHeader h;
  h.bfType[0] = static_cast<char>(in[0]);
  h.bfType[1] = static_cast<char>(in[1]);
  h.bfSize = static_cast<int32_t>(Get(in + 2, 4));
  h.bfReserved1 = static_cast<int16_t>(Get(in + 6, 2));
  h.bfReserved2 = static_cast<int16_t>(Get(in + 8, 2));
  h.bfOffBits = static_cast<int32_t>(Get(in + 10, 4));
  return h;
}

inline BmpInfoHeader GetBmpInfoHeader(const uint8_t* in) {
  using bmp_detail::Get;
  BmpInfoHeader h;
  h.biSize = static_cast<int32_t>(Get(in + 0, 4));
  h.biWidth = static_cast<int32_t>(Get(in + 4, 4));
  h.biHeight = static_cast<int32_t>(Get(in + 8, 4));
  h.biPlanes = static_cast<int16_t>(Get(in + 12, 2));
  h.biBitCount = static_cast<int16_t>(Get(in + 14, 2));
  h.biCompression = static_cast<int32_t>(Get(in + 16, 4));
  h.biSizeImage = static_cast<int32_t>(Get(in + 20, 4));
  h.biXPelsPerMeter = static_cast<int32_t>(Get(in + 24, 4));
  h.biYPelsPerMeter = static_cast<int32_t>(Get(in + 28, 4));
  h.biClrUsed = static_cast<int32_t>(Get(in + 32, 4));
  h.biClrImportant = static_cast<int32_t>(Get(in + 36, 4));
  return h;
}

// A whole uncompressed 8-bit BMP file: 256 colour entries from `colors`
// (0x00RRGGBB; entries past `color_count` black), then `pixels` (`pitch`
// bytes a row, `width` when 0, top row first) stored bottom row first, each
// row padded to four bytes. The header's optional fields are 0.
inline std::vector<uint8_t> EncodeBmp8(int32_t width, int32_t height, const uint32_t* colors,
                                       std::size_t color_count, const uint8_t* pixels,
                                       std::size_t pitch = 0) {
  if (pitch == 0) pitch = static_cast<std::size_t>(width);
  const std::size_t offset = kBmpFileHeaderSize + kBmpInfoHeaderSize + 256 * 4;
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  std::vector<uint8_t> out(offset + stride * static_cast<std::size_t>(height), 0);
  BmpFileHeader file;
  file.bfType[0] = 'B';
  file.bfType[1] = 'M';
  file.bfSize = static_cast<int32_t>(out.size());
  file.bfOffBits = static_cast<int32_t>(offset);
  BmpInfoHeader info;
  info.biSize = static_cast<int32_t>(kBmpInfoHeaderSize);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 8;
  PutBmpFileHeader(out.data(), file);
  PutBmpInfoHeader(out.data() + kBmpFileHeaderSize, info);
  for (std::size_t i = 0; i < color_count && i < 256; ++i)  // blue, green, red, 0
    bmp_detail::Put(out.data() + kBmpFileHeaderSize + kBmpInfoHeaderSize + 4 * i, colors[i], 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<std::size_t>(y) * pitch;
    uint8_t* dst = out.data() + offset + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int32_t x = 0; x < width; ++x) dst[x] = row[x];
  }
  return out;
}

}  // namespace sh
