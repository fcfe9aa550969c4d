// Pictures from files and back for programs of one's own: a BMP or PNG file
// read into a bitmap handle that ZVCreateSprite and ZVCopyBitmap take, its
// colour table handed out or made the palette in force, and a surface
// written as BMP or PNG. The platform holds the bitmaps (pf_bitmap.cpp);
// shared/ decodes and encodes the files (sh_picture.h) and replaces them
// (sh::ReplaceFile), as swatchgen writes its palettes.
// SPDX-License-Identifier: Zlib
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "pf_zelv.h"
#include "sh_bmp.h"
#include "sh_picture.h"
#include "sh_safe_write.h"
#include "zelv_api.h"
#include "zv_error.h"
#include "zv_state.h"

ZV_EXPORT intptr_t ZVLoadBitmap(const char* path, int32_t* width, int32_t* height) {
  if (!path) return zv::Fail(ZV_ERR_BAD_ARGUMENT, "no path");
  std::string why;
  const intptr_t bitmap = pf::LoadBitmapFile(path, &why);
  if (!bitmap) return zv::Fail(ZV_ERR_BAD_FILE, why);
  pf::BitmapInfo info;
  pf::GetBitmap(bitmap, &info);
  if (width) *width = info.width;
  if (height) *height = info.height;
  return bitmap;
}

ZV_EXPORT int32_t ZVFreeBitmap(intptr_t bitmap) {
  return pf::FreeBitmap(bitmap) ? ZV_OK : ZV_ERR_BAD_BITMAP;
}

ZV_EXPORT int32_t ZVGetBitmapPalette(intptr_t bitmap, ZVPaletteEntry* entries, int32_t* key) {
  pf::BitmapInfo info;
  if (!pf::GetBitmap(bitmap, &info)) return ZV_ERR_BAD_BITMAP;
  if (info.bits_per_pixel != 8) return 0;
  if (entries) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t argb = i < info.color_count ? info.colors[i] : 0;
      entries[i] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                    static_cast<uint8_t>(argb), 0};
    }
  }
  if (key) *key = info.transparent;
  return info.color_count;
}

ZV_EXPORT int32_t ZVUseBitmapPalette(intptr_t bitmap) {
  if (!zv::Lib()) return ZV_ERR_NOT_INITIALISED;
  ZVPaletteEntry entries[256];
  const int32_t count = ZVGetBitmapPalette(bitmap, entries, nullptr);
  if (count < 0) return count;
  if (count == 0) return ZV_ERR_BAD_BITMAP;
  return ZVSetPaletteEntries(entries, 0, count);
}

ZV_EXPORT int32_t ZVSaveSurface(int32_t surface, const char* path, int32_t format) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  if (!path || (format != ZV_PICTURE_BMP && format != ZV_PICTURE_PNG)) return ZV_ERR_BAD_ARGUMENT;
  const std::string name = *path ? path : "\"\"";
  uint32_t colors[256];
  for (int i = 0; i < 256; ++i) {
    const ZVPaletteEntry& e = zv::Lib()->palette[i];
    colors[i] = static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 | e.blue;
  }
  std::vector<uint8_t> bytes;
  try {
    if (format == ZV_PICTURE_BMP) {
      bytes = sh::EncodeBmp8(s->width, s->height, colors, 256, s->pixels.get(),
                             static_cast<std::size_t>(s->pitch));
    } else {
      bytes =
          sh::EncodePng8(s->width, s->height, s->pixels.get(), static_cast<std::size_t>(s->pitch),
                         colors, s->key == zv::kNoKey ? -1 : s->key);
      if (bytes.empty()) return zv::Fail(ZV_ERR_NO_MEMORY, name + ": the PNG encoder failed");
    }
  } catch (const std::bad_alloc&) {
    return zv::Fail(ZV_ERR_NO_MEMORY, name + ": no memory for the file's bytes");
  }
  try {
    sh::ReplaceFile(path, bytes);
  } catch (const std::exception&) {
    return zv::FailFile(name);
  }
  return ZV_OK;
}
