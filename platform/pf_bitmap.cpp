// Bitmaps held by the platform, named by handle: decoded from BMP and PNG
// pictures (sh_picture.h) for picture boxes and the graphics library's
// ZVLoadBitmap, read by the graphics library (pf::GetBitmap).
// SPDX-License-Identifier: Zlib
#include "pf_bitmap.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <system_error>

#include "pf_zelv.h"
#include "sh_files.h"
#include "sh_handles.h"
#include "sh_picture.h"

namespace pf {

namespace {

// The one registry of the process, made on first call; every handle this file gives out comes from
// it, tagged as a bitmap.
sh::HandleRegistry<std::unique_ptr<sh::Picture>>& Bitmaps() {
  static sh::HandleRegistry<std::unique_ptr<sh::Picture>> registry(sh::HandleTag::kBitmap);
  return registry;
}

// The registry owns the moved picture until DeleteBitmap or FreeBitmap takes the handle back.
Handle Keep(sh::Picture&& picture) {
  return Bitmaps().Add(std::make_unique<sh::Picture>(std::move(picture)));
}

Handle Load(sh::ByteSource& in, std::string* why) {
  sh::Picture picture;
  // Nothing is registered on failure; the reason ReadPicture gives is left in `why`.
  if (!sh::ReadPicture(in, &picture, why)) return 0;
  return Keep(std::move(picture));
}

}  // namespace

Handle LoadBitmapFromBmp(const unsigned char* data, std::size_t size) {
  if (!data || size == 0) return 0;
  sh::MemorySource in(data, size);
  sh::Picture picture;
  // BMP only: a PNG image gives 0 here, unlike LoadBitmapFromMemory, and no reason is kept.
  if (!sh::ReadBmp(in, &picture, nullptr)) return 0;
  return Keep(std::move(picture));
}

Handle LoadBitmapFromMemory(const unsigned char* data, std::size_t size, std::string* why) {
  if (!data || size == 0) {
    if (why) *why = "no bytes";
    return 0;
  }
  sh::MemorySource in(data, size);
  return Load(in, why);
}

void DeleteBitmap(Handle bitmap) {
  // The result of Take is dropped, so an unknown handle does nothing.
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
    fd = sh::OpenOrdinaryFile(path);
  } catch (const std::system_error& e) {
    // Every failure gets the path in front of it, as "a.bmp: not an ordinary file"; the descriptor
    // is closed whether or not Load succeeded.
    if (e.code() == std::errc::invalid_argument) return fail("not an ordinary file");
    return fail(e.code().message());
  }
  sh::FileSource in(fd);
  std::string reason;
  const Handle bitmap = Load(in, &reason);
  close(fd);
  return bitmap ? bitmap : fail(reason);
}

bool FreeBitmap(Handle bitmap) {
  // As DeleteBitmap, but reports whether the handle named a bitmap.
  return Bitmaps().Take(bitmap).has_value();
}

bool GetBitmap(Handle bitmap, BitmapInfo* out) {
  if (!out) return false;
  const std::unique_ptr<sh::Picture>* found = Bitmaps().Find(bitmap);
  if (!found) return false;
  const sh::Picture& p = **found;
  out->width = p.width;
  out->height = p.height;
  out->bits_per_pixel = p.bits_per_pixel;
  out->pitch = p.pitch;
  // These pointers lead into the registered picture, so they hold only until the handle is freed.
  out->bits = p.pixels.data();
  out->color_count = static_cast<int32_t>(p.colors.size());
  // An empty colour table gives null rather than a pointer into an empty vector.
  out->colors = p.colors.empty() ? nullptr : p.colors.data();
  out->transparent = p.transparent;
  return true;
}

}  // namespace pf
