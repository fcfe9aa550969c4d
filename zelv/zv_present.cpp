// Presenting the back buffer, noticing a lost display and restoring, and the
// routines that let tests see the presented frame. Called once per frame by
// the demo's frame loop (ZVRestore, ZVUpdate) and by palette changes.
#include <cstring>

#include "pf_zelv.h"
#include "zelv_api.h"
#include "zv_pixels.h"
#include "zv_state.h"

namespace zv {

bool PresentShown(Library& lib) {
  if (!lib.has_frame) return true;
  // Rebuilt for every present: callers may write the palette directly.
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) {
    const ZVPaletteEntry& e = lib.palette[i];
    table[i] = (uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue;
  }
  present_indexed_to_xrgb(lib.shown.data(), kScreenWidth, lib.frame.data(), kScreenWidth,
                          kScreenWidth, kScreenHeight, table);
  ++lib.present_count;
  return !lib.display || !lib.show_window ||
         pf::PresentFrame(lib.display, lib.frame.data(), kScreenWidth, kScreenHeight, kScreenWidth);
}

void LoseSurfaces(Library& lib) {
  for (int n = 1; n < kSurfaceCount; ++n) {
    Surface* s = lib.surfaces[n].get();
    if (!s || s->kept_on_loss) continue;
    std::memset(s->pixels.get(), 0, static_cast<std::size_t>(s->pitch) * s->height);
    s->lost = true;
  }
}

void CheckDisplay(Library& lib) {
  if (!lib.display) return;
  const uint32_t losses = pf::DisplayLossCount(lib.display);
  if (losses == lib.losses_seen) return;
  lib.losses_seen = losses;
  LoseSurfaces(lib);
}

}  // namespace zv

using zv::Lib;

ZV_EXPORT int32_t ZVUpdate(int32_t flag) {
  (void)flag;
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  zv::CheckDisplay(*lib);
  if (!lib->has_frame) {
    try {
      lib->shown.resize(std::size_t{zv::kScreenWidth} * zv::kScreenHeight);
      lib->frame.resize(std::size_t{zv::kScreenWidth} * zv::kScreenHeight);
    } catch (const std::bad_alloc&) {
      return ZV_ERR_NO_MEMORY;
    }
    lib->has_frame = true;
  }
  const zv::Surface& back = *lib->surfaces[0];
  for (int y = 0; y < zv::kScreenHeight; ++y) {
    std::memcpy(lib->shown.data() + std::size_t{zv::kScreenWidth} * y, back.Row(y),
                zv::kScreenWidth);
  }
  // The window may be gone (its form unloaded) while the library still runs.
  return zv::PresentShown(*lib) ? ZV_OK : ZV_ERR_DISPLAY;
}

ZV_EXPORT int32_t ZVRestore(void) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  zv::CheckDisplay(*lib);
  // A surface made again since the loss holds nothing lost: not counted.
  int32_t lost = 0;
  for (auto& surface : lib->surfaces) {
    if (surface && surface->lost) {
      surface->lost = false;
      ++lost;
    }
  }
  return lost;
}

ZV_EXPORT int32_t ZVTestForceLoss(void) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  zv::LoseSurfaces(*lib);
  return ZV_OK;
}

ZV_EXPORT const uint32_t* ZVTestPresentedFrame(int32_t* width, int32_t* height) {
  zv::Library* lib = Lib();
  if (!lib || !lib->has_frame) return nullptr;
  if (width) *width = zv::kScreenWidth;
  if (height) *height = zv::kScreenHeight;
  return lib->frame.data();
}

ZV_EXPORT int32_t ZVTestPresentCount(void) {
  zv::Library* lib = Lib();
  return lib ? lib->present_count : ZV_ERR_NOT_INITIALISED;
}

ZV_EXPORT int32_t ZVTestSetPlainPixels(int32_t on) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  lib->plain_pixels = on != 0;
  return ZV_OK;
}
