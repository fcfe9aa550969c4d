// Fuzz entry point for the BMP and PNG readers behind picture boxes and
// ZVLoadBitmap, and what the graphics library makes of their result: any
// bytes as a picture file image, then copied into a new sprite and into an
// existing surface of another size, its palette taken. Each call must give
// a bitmap or a refusal, never a crash.
// SPDX-License-Identifier: Zlib
#include <cstdint>
#include <cstdlib>

#include "pf_bitmap.h"
#include "zelv_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Started once, headless, and kept: starting per input would cost more
  // than the input.
  static const bool started = ZVInit(1, 0) == ZV_OK;
  if (!started) std::abort();
  const pf::Handle bitmap = pf::LoadBitmapFromMemory(data, size, nullptr);
  if (bitmap == 0) return 0;
  const int32_t made = ZVCreateSprite(1, bitmap, 24, 17);
  if (made < 0) std::abort();  // a decoded bitmap fits any surface
  if (ZVCreateSurface(2, 5, 40) < 0 || ZVSetColorKey(2, 3) < 0 || ZVCopyBitmap(2, bitmap) < 0)
    std::abort();
  ZVPaletteEntry entries[256];
  int32_t key = 0;
  const int32_t colours = ZVGetBitmapPalette(bitmap, entries, &key);
  if (colours < 0 || colours > 256 || key < -1 || key >= 256) std::abort();
  if (colours > 0 && ZVUseBitmapPalette(bitmap) != colours) std::abort();
  pf::DeleteBitmap(bitmap);
  return 0;
}
