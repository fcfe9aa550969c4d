// Pictures from files for programs of one's own: a BMP file read into a
// bitmap handle that ZVCreateSprite and ZVCopyBitmap take, and freed again.
// The platform reads the file, as it reads a picture box's picture.
#include <string>

#include "pf_zelv.h"
#include "zelv_api.h"
#include "zv_error.h"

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
