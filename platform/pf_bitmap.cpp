// Bitmaps held by the platform, named by handle: decoded from BMP and PNG
// pictures (pf_picture.h) for picture boxes and the graphics library's
// ZVLoadBitmap, read by the graphics library (pf::GetBitmap).
// SPDX-License-Identifier: Zlib
#include "pf_bitmap.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "pf_handles.h"
#include "pf_picture.h"
#include "pf_system.h"
#include "pf_zelv.h"

namespace pf {

namespace {

HandleRegistry<std::unique_ptr<Picture>>& Bitmaps() {
  static HandleRegistry<std::unique_ptr<Picture>> registry(HandleTag::kBitmap);
  return registry;
}

Handle Keep(Picture&& picture) {
  return Bitmaps().Add(std::make_unique<Picture>(std::move(picture)));
}

// BMP or PNG, told by the first bytes.
Handle Load(ByteSource& in, std::string* why) {
  uint8_t start[8] = {};
  const std::size_t got = in.ReadAt(0, start, sizeof start);
  Picture picture;
  const bool png = LooksLikePng(start, got);
  if (!png && (got < 2 || start[0] != 'B' || start[1] != 'M')) {
    if (why) *why = "neither a BMP nor a PNG file";
    return 0;
  }
  if (!(png ? ReadPng(in, &picture, why) : ReadBmp(in, &picture, why))) return 0;
  return Keep(std::move(picture));
}

}  // namespace

Handle LoadBitmapFromBmp(const unsigned char* data, std::size_t size) {
  if (!data || size == 0) return 0;
  MemorySource in(data, size);
  Picture picture;
  if (!ReadBmp(in, &picture, nullptr)) return 0;
  return Keep(std::move(picture));
}

Handle LoadBitmapFromMemory(const unsigned char* data, std::size_t size, std::string* why) {
  if (!data || size == 0) {
    if (why) *why = "no bytes";
    return 0;
  }
  MemorySource in(data, size);
  return Load(in, why);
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
  int fd = -1;
  try {
    fd = OpenOrdinaryFile(path);
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::invalid_argument) return fail("not an ordinary file");
    return fail(e.code().message());
  }
  FileSource in(fd);
  std::string reason;
  const Handle bitmap = Load(in, &reason);
  close(fd);
  return bitmap ? bitmap : fail(reason);
}

bool FreeBitmap(Handle bitmap) {
  return Bitmaps().Take(bitmap).has_value();
}

bool GetBitmap(Handle bitmap, BitmapInfo* out) {
  if (!out) return false;
  const std::unique_ptr<Picture>* found = Bitmaps().Find(bitmap);
  if (!found) return false;
  const Picture& p = **found;
  out->width = p.width;
  out->height = p.height;
  out->bits_per_pixel = p.bits_per_pixel;
  out->pitch = p.pitch;
  out->bits = p.pixels.data();
  out->color_count = static_cast<int32_t>(p.colors.size());
  out->colors = p.colors.empty() ? nullptr : p.colors.data();
  out->transparent = p.transparent;
  return true;
}

}  // namespace pf
