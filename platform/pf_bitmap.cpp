// Bitmaps held by the platform, named by handle: decoded from BMP file
// images for picture boxes, read by the graphics library (pf::GetBitmap).
#include "pf_bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "pf_bmp.h"
#include "pf_handles.h"
#include "pf_system.h"
#include "pf_zelv.h"

namespace pf {

namespace {

struct Bitmap {
  QImage image;  // Format_Indexed8, or Format_ARGB32 for anything else
  std::vector<uint32_t> colors;
};

HandleRegistry<std::unique_ptr<Bitmap>>& Bitmaps() {
  static HandleRegistry<std::unique_ptr<Bitmap>> registry(HandleTag::kBitmap);
  return registry;
}

// Where a BMP's pixel data starts and how much of it the headers claim,
// read field by field before the decoder sees the file: the decoder takes
// the claim on trust, allocates the whole picture and leaves what the file
// lacks uninitialised.
struct PixelData {
  uint64_t start = 0;    // first byte of the pixel data in the file
  uint64_t claimed = 0;  // bytes of plain pixel rows, or pixels of a run-length picture
  bool run_length = false;
  int32_t width = 0;
  int32_t height = 0;  // rows, whichever way they are stored
};

// Nothing for a layout the decoder would not read either (unknown header,
// depth or compression, no pixels).
std::optional<PixelData> PixelDataOf(const unsigned char* data, std::size_t size) {
  constexpr std::size_t kFile = kBmpFileHeaderSize;
  if (size < kFile + 4 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const BmpFileHeader file = GetBmpFileHeader(data);
  const uint32_t header = bmp_detail::Get(data + kFile, 4);
  // The decoder reads these four sizes as an info header and any other as
  // the old core header: 16-bit sizes and three-byte colour entries.
  const bool info = header == 40 || header == 64 || header == 108 || header == 124;
  int64_t width = 0, height = 0;
  int bits = 0;
  int32_t compression = 0;
  uint32_t colours = 0;
  if (info) {
    if (size < kFile + kBmpInfoHeaderSize) return std::nullopt;
    const BmpInfoHeader h = GetBmpInfoHeader(data + kFile);
    width = h.biWidth;
    height = h.biHeight;
    bits = static_cast<uint16_t>(h.biBitCount);
    compression = h.biCompression;
    colours = static_cast<uint32_t>(h.biClrUsed);
  } else {
    if (size < kFile + 12) return std::nullopt;
    width = static_cast<int16_t>(bmp_detail::Get(data + kFile + 4, 2));
    height = static_cast<int16_t>(bmp_detail::Get(data + kFile + 6, 2));
    bits = static_cast<int>(bmp_detail::Get(data + kFile + 10, 2));
  }
  const bool known =
      (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
      (compression == 0 || (compression == 1 && bits == 8) || (compression == 2 && bits == 4) ||
       (compression == 3 && (bits == 16 || bits == 32)));
  if (!known || width <= 0 || height == 0 || colours > 256) return std::nullopt;

  PixelData pixels;
  pixels.width = static_cast<int32_t>(width);
  pixels.height = static_cast<int32_t>(height < 0 ? -height : height);
  // Behind the header: the colour masks of a short header, the colour table.
  uint64_t behind = kFile + header;
  if (compression == 3 && header < 108) behind += 12;
  if (bits <= 8)
    behind += static_cast<uint64_t>(colours ? colours : 1u << bits) * (header == 12 ? 3 : 4);
  pixels.start =
      std::max<uint64_t>(behind, file.bfOffBits > 0 ? static_cast<uint64_t>(file.bfOffBits) : 0);
  pixels.run_length = compression == 1 || compression == 2;
  const uint64_t rows = static_cast<uint64_t>(pixels.height);
  pixels.claimed = pixels.run_length ? static_cast<uint64_t>(width) * rows
                                     : (static_cast<uint64_t>(width) * bits + 31) / 32 * 4 * rows;
  return pixels;
}

// A run of 255 pixels takes two bytes: what a run-length picture of this many
// bytes can really hold.
constexpr uint64_t kPixelsPerRunLengthByte = 128;

}  // namespace

Handle LoadBitmapFromBmp(const unsigned char* data, std::size_t size) {
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return 0;
  const std::optional<PixelData> pixels = PixelDataOf(data, size);
  if (!pixels) return 0;
  const uint64_t present = size > pixels->start ? size - pixels->start : 0;
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QImage image;
  if (pixels->run_length) {
    if (pixels->claimed > present * kPixelsPerRunLengthByte) return 0;
    // Zeros behind the runs: a code cut short, or the end-of-line codes of
    // rows that the runs never reached, then read as index 0.
    bytes = QByteArray(bytes.constData(), bytes.size());
    bytes.append(QByteArray(static_cast<qsizetype>(2 * pixels->height + 260), '\0'));
    // Pixels that the runs skip (a jump, an early end) are index 0 too: the
    // decoder writes into this picture when it has the size and format it
    // would make.
    image = QImage(pixels->width, pixels->height, QImage::Format_Indexed8);
    if (image.isNull()) return 0;
    image.fill(0);
  } else if (present < pixels->claimed) {
    // A short tail reads as index 0; pixel data much shorter than the
    // header claims is refused before anything is allocated for it.
    if (present * 2 < pixels->claimed) return 0;
    bytes = QByteArray(bytes.constData(), bytes.size());
    bytes.append(QByteArray(static_cast<qsizetype>(pixels->start + pixels->claimed - size), '\0'));
  }
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return 0;
  QImageReader reader(&buffer, "BMP");
  if (!reader.read(&image) || image.isNull()) return 0;
  auto bitmap = std::make_unique<Bitmap>();
  if (image.format() == QImage::Format_Indexed8) {
    bitmap->image = image;
    for (QRgb c : image.colorTable()) bitmap->colors.push_back(c);
  } else {
    bitmap->image = image.convertToFormat(QImage::Format_ARGB32);
    if (bitmap->image.isNull()) return 0;
  }
  return Bitmaps().Add(std::move(bitmap));
}

void DeleteBitmap(Handle bitmap) {
  Bitmaps().Take(bitmap);
}

Handle LoadBitmapFile(const char* path, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = std::string(path ? path : "") + ": " + reason;
    return Handle{0};
  };
  if (!path || !*path) return fail("no file name");
  // A picture larger than this holds more pixels than any surface may.
  constexpr std::size_t kMaxFile = std::size_t{1} << 30;
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileStart(path, kMaxFile);
  } catch (const std::system_error& e) {
    return fail(e.code().message());
  }
  if (bytes.size() == kMaxFile) return fail("too large for a bitmap");
  const Handle bitmap = LoadBitmapFromBmp(bytes.data(), bytes.size());
  return bitmap ? bitmap : fail("not a BMP picture that can be read");
}

bool FreeBitmap(Handle bitmap) {
  return Bitmaps().Take(bitmap).has_value();
}

bool GetBitmap(Handle bitmap, BitmapInfo* out) {
  if (!out) return false;
  const std::unique_ptr<Bitmap>* found = Bitmaps().Find(bitmap);
  if (!found) return false;
  const Bitmap& b = **found;
  const bool indexed = b.image.format() == QImage::Format_Indexed8;
  out->width = b.image.width();
  out->height = b.image.height();
  out->bits_per_pixel = indexed ? 8 : 32;
  out->pitch = static_cast<int32_t>(b.image.bytesPerLine());
  out->bits = b.image.constBits();
  out->color_count = indexed ? static_cast<int32_t>(b.colors.size()) : 0;
  out->colors = indexed && !b.colors.empty() ? b.colors.data() : nullptr;
  return true;
}

}  // namespace pf
