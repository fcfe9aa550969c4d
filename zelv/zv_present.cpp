// Presenting the back buffer: the palette conversion writes straight into
// the image the frame view lends, palette changes wait for the next present or
// the window system's next turn, a lost display is noticed, the show-window
// setting, and the routines that let tests see the presented frame. Called once per frame by the
// demo's frame loop (ZVRestore, ZVUpdate), by palette changes and by the frame view.
// SPDX-License-Identifier: Zlib
#include <chrono>
#include <cstring>
#include <new>

#include "pf_zelv.h"
#include "zelv_api.h"
#include "zelv_test.h"
#include "zv_convert.h"
#include "zv_error.h"
#include "zv_state.h"

namespace zv {

namespace {

constexpr uint32_t kFullAlpha = 0xFF000000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The palette in force as the destination stores it; rebuilt for every
// present, because callers may write the palette directly.
void BuildPaletteXrgb(Library& lib) {
  for (int i = 0; i < 256; ++i) {
    const ZVPaletteEntry& e = lib.palette[i];
    lib.palette_xrgb[i] = kFullAlpha | (uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue;
  }
}

// Surface 0 into `shown` where no conversion kept it (headless, or a window
// that did not take the picture).
void KeepBackBuffer(Library& lib) {
  const Surface& back = *lib.surfaces[0];
  const std::size_t width = static_cast<std::size_t>(lib.screen_width);
  for (int y = 0; y < lib.screen_height; ++y) {
    std::memcpy(lib.shown.data() + width * y, back.Row(y), width);
  }
}

// Shows the frame: surface 0 when `fresh`, else the kept one through the
// palette in force. False when the window could not show it.
bool Present(Library& lib, bool fresh) {
  BuildPaletteXrgb(lib);
  lib.palette_pending = false;
  ++lib.present_count;
  lib.fresh = fresh;
  const bool to_window = lib.view && lib.show_window;
  const bool shown = to_window && pf::PresentFrame(lib.view);
  if (lib.fresh) {
    KeepBackBuffer(lib);
    lib.fresh = false;
  }
  return !to_window || shown;
}

void PresentPalette(void*) {
  Library* lib = Lib();
  if (lib && lib->palette_pending) Present(*lib, false);
}

}  // namespace

void WriteFrame(void* context, const pf::FrameTarget& target) {
  Library& lib = *static_cast<Library*>(context);
  Conversion c{nullptr,          0,
               nullptr,          0,
               target.pixels,    target.pitch,
               lib.screen_width, lib.screen_height,
               target.scale,     lib.palette_xrgb.data()};
  if (lib.fresh) {
    const Surface& back = *lib.surfaces[0];
    c.src = back.Row(0);
    c.src_pitch = back.pitch;
    c.keep = lib.shown.data();
    c.keep_pitch = lib.screen_width;
    lib.fresh = false;
  } else if (lib.has_frame) {
    c.src = lib.shown.data();
    c.src_pitch = lib.screen_width;
  } else {
    // Nothing presented yet: black.
    for (int y = 0; y < target.height; ++y) {
      uint32_t* row = target.pixels + target.pitch * y;
      for (int x = 0; x < target.width; ++x) row[x] = kFullAlpha;
    }
    return;
  }
  const bool whole = target.width == lib.screen_width * target.scale &&
                     target.height == lib.screen_height * target.scale;
  const PresentLoops& loops = lib.loops->present;
  const int stores = static_cast<int>(
      lib.stores.Begin(target.width, target.height, whole ? target.scale : 0, NowNs()));
  if (whole) {
    loops.whole[stores](c);
  } else {
    loops.nearest[stores](c, target.width, target.height);
  }
  lib.stores.End(NowNs());
}

bool PresentShown(Library& lib) {
  return !lib.has_frame || Present(lib, false);
}

void PaletteChanged(Library& lib) {
  if (!lib.has_frame) return;
  // Headless or hidden, showing again costs nothing: at once.
  if (!lib.view || !lib.show_window) {
    Present(lib, false);
    return;
  }
  lib.palette_pending = true;
  pf::CallBeforeNextTurn(PresentPalette, nullptr);
}

void LoseSurfaces(Library& lib) {
  for (int n = 1; n < kSurfaceCount; ++n) {
    Surface* s = lib.surfaces[n].get();
    if (!s || s->kept_on_loss) continue;
    std::memset(s->pixels.get(), 0, static_cast<std::size_t>(s->pitch) * s->height);
    s->lost = true;
  }
}

void CheckViewLoss(Library& lib) {
  if (!lib.view) return;
  const uint32_t losses = pf::FrameViewLossCount(lib.view);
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
  zv::CheckViewLoss(*lib);
  if (!lib->has_frame) {
    try {
      lib->shown.resize(std::size_t{static_cast<uint32_t>(lib->screen_width)} *
                        static_cast<uint32_t>(lib->screen_height));
    } catch (const std::bad_alloc&) {
      return ZV_ERR_NO_MEMORY;
    }
    lib->has_frame = true;
  }
  // The frame waits for its time before it shows, so that frames reach the
  // screen evenly spaced however long each took to draw.
  zv::PaceFrame();
  // The window may be gone (its form unloaded) while the library still runs.
  const bool shown = zv::Present(*lib, true);
  // A program with a window of ZVCreateWindow may only draw and present:
  // its window answers, and its keys and Close reach ZVKeyDown and
  // ZVQuitRequested. The programs with forms yield themselves.
  if (lib->host_window) pf::PumpHostEvents();
  if (!shown) {
    return zv::Fail(ZV_ERR_DISPLAY,
                    zv::WithToolkitWords("the window was closed or cannot show the picture"));
  }
  return ZV_OK;
}

ZV_EXPORT int32_t ZVRestore(void) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  zv::CheckViewLoss(*lib);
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

ZV_EXPORT int32_t ZVSetShowWindow(int32_t show) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  const bool was_shown = lib->show_window;
  lib->show_window = show != 0;
  // Back on: the window catches up with the frames it missed.
  if (lib->show_window && !was_shown && !zv::PresentShown(*lib)) return ZV_ERR_DISPLAY;
  return ZV_OK;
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
  // Made again from the kept indices and the last present's palette.
  const int32_t w = lib->screen_width, h = lib->screen_height;
  try {
    lib->test_frame.resize(lib->shown.size());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = lib->palette_xrgb[i] & 0xFFFFFF;
  zv::present_indexed_to_xrgb(
      {lib->shown.data(), w, nullptr, 0, lib->test_frame.data(), w, w, h, 1, table});
  if (width) *width = w;
  if (height) *height = h;
  return lib->test_frame.data();
}

ZV_EXPORT int32_t ZVTestPresentCount(void) {
  zv::Library* lib = Lib();
  return lib ? lib->present_count : ZV_ERR_NOT_INITIALISED;
}

ZV_EXPORT int32_t ZVTestSetCpuLevel(int32_t level) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (level < 0 || level >= zv::kCpuLevelCount) return ZV_ERR_BAD_ARGUMENT;
  zv::UseCpuLevel(*lib, static_cast<zv::CpuLevel>(level));
  return static_cast<int32_t>(lib->loops->level);
}

ZV_EXPORT int32_t ZVTestPresentStores(void) {
  const zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  const std::optional<zv::Stores> chosen = lib->stores.Chosen();
  return chosen ? static_cast<int32_t>(*chosen) : -1;
}
