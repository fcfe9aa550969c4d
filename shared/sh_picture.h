// Picture files decoded and encoded without the window system: the BMP and
// PNG readers behind bitmap handles (platform/pf_bitmap.cpp) and the indexed
// PNG writer behind the library's saving. Each reader takes its bytes from a
// ByteSource, asks for no more than its headers and pixel data need, and
// allocates the picture once, at its final size.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sh {

// The largest side of a picture that a reader takes: that of the largest
// surface (ZV_MAX_SIDE in zelv_api.h, held equal there).
constexpr int32_t kMaxPictureSide = 16384;

// A decoded picture, top row first. Pictures of 8 bits a pixel or fewer are
// indices into `colors`; deeper ones are 0xAARRGGBB, four bytes a pixel.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 0;  // 8 or 32
  int32_t pitch = 0;           // bytes a row
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> colors;  // 0xAARRGGBB, at most 256; 8-bit only
  int32_t transparent = -1;      // first colour of alpha 0, or -1
};

// Bytes read on demand: a file, or a block of memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `n` bytes from `offset` into `out`; fewer only at the end.
  virtual std::size_t ReadAt(uint64_t offset, uint8_t* out, std::size_t n) = 0;
  // The bytes there when reading began (a file that grows later keeps this).
  virtual uint64_t Size() const = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t ReadAt(uint64_t offset, uint8_t* out, std::size_t n) override;
  uint64_t Size() const override { return size_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
};

// An open file, read with pread (the descriptor stays the caller's).
class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd);
  std::size_t ReadAt(uint64_t offset, uint8_t* out, std::size_t n) override;
  uint64_t Size() const override { return size_; }

 private:
  int fd_;
  uint64_t size_ = 0;
};

// True for the first bytes of a PNG file (its 8-byte signature).
bool LooksLikePng(const uint8_t* start, std::size_t size);

// Each fills `out` or gives false with the reason, in a few English words,
// in `why`. Neither throws.
bool ReadBmp(ByteSource& in, Picture* out, std::string* why);
bool ReadPng(ByteSource& in, Picture* out, std::string* why);
// A BMP or a PNG file, told by its first bytes.
bool ReadPicture(ByteSource& in, Picture* out, std::string* why);

// An 8-bit indexed PNG of `pixels` (`pitch` bytes a row, top row first) with
// the 256 colours `colors` (0x00RRGGBB); `transparent` (0-255, or -1) is
// written as the one fully transparent colour. Empty when the encoder fails.
std::vector<uint8_t> EncodePng8(int32_t width, int32_t height, const uint8_t* pixels,
                                std::size_t pitch, const uint32_t* colors, int32_t transparent);

}  // namespace sh
