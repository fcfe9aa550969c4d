// Bitmaps held by the platform, named by handle: decoded from BMP file
// images for picture boxes, read by the graphics library (pf::GetBitmap).
#include "pf_bitmap.h"

#include <QImage>
#include <climits>
#include <memory>
#include <system_error>
#include <vector>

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

}  // namespace

Handle LoadBitmapFromBmp(const unsigned char* data, std::size_t size) {
  if (!data || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return 0;
  QImage image;
  if (!image.loadFromData(data, static_cast<int>(size), "BMP") || image.isNull()) return 0;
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
