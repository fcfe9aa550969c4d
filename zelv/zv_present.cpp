// Presenting the back buffer, one way: the frame view lends the image that
// goes to the screen, the palette conversion writes surface 0 straight into
// it, and the view shows it. Palette changes go with the next present or
// show before the window system's next turn; the view's repaints make the
// kept frame again; a lost display is noticed, and the show-window setting
// kept. Called once per frame by the frame loop (ZVRestore, ZVUpdate), by
// palette changes, and by the frame view for repaints.
// SPDX-License-Identifier: Zlib
#include <chrono>
#include <cstring>
#include <new>

#include "pf_zelv.h"
#include "zelv_api.h"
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

// Surface 0 into `shown` where no conversion kept it: headless, hidden, or
// a window that lent no image.
void KeepBackBuffer(Library& lib) {
  const Surface& back = *lib.surfaces[0];
  const std::size_t width = static_cast<std::size_t>(lib.screen_width);
  for (int y = 0; y < lib.screen_height; ++y) {
    std::memcpy(lib.shown.data() + width * y, back.Row(y), width);
  }
}

// Converts `src` (surface 0, or `shown` again) through the palette of the
// last present into the lent image, keeping a copy of the indices in
// `shown` when `keep`.
void Convert(Library& lib, const uint8_t* src, std::ptrdiff_t src_pitch, bool keep,
             const pf::FrameTarget& target) {
  const Conversion c{src,
                     src_pitch,
                     keep ? lib.shown.data() : nullptr,
                     keep ? lib.screen_width : 0,
                     target.pixels,
                     target.pitch,
                     lib.screen_width,
                     lib.screen_height,
                     target.scale,
                     lib.palette_xrgb.data()};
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

// Shows a frame: surface 0 when `fresh` (kept in `shown` on the way), else
// the kept one again through the palette in force. False when the window
// could not show it.
bool Present(Library& lib, bool fresh) {
  BuildPaletteXrgb(lib);
  lib.palette_pending = false;
  ++lib.present_count;
  const bool to_window = lib.view && lib.show_window;
  pf::FrameTarget target;
  const pf::FrameStart start =
      to_window ? pf::BeginFrame(lib.view, &target) : pf::FrameStart::kKept;
  if (start == pf::FrameStart::kLent) {
    const Surface& back = *lib.surfaces[0];
    if (fresh) {
      Convert(lib, back.Row(0), back.pitch, true, target);
    } else {
      Convert(lib, lib.shown.data(), lib.screen_width, false, target);
    }
  } else if (fresh) {
    KeepBackBuffer(lib);
  }
  if (start == pf::FrameStart::kFailed) return false;
  if (to_window) pf::EndFrame(lib.view);
  return true;
}

// Before each of the window system's turns: a palette change that no
// present took along shows now.
void PresentPendingPalette(void*) {
  Library* lib = Lib();
  if (lib && lib->palette_pending) Present(*lib, false);
}

// The picture again for the frame view's repaints: the kept frame through
// the palette of the last present, black before the first.
void RepaintFrame(void* context, const pf::FrameTarget& target) {
  Library& lib = *static_cast<Library*>(context);
  if (!lib.has_frame) {
    for (int y = 0; y < target.height; ++y) {
      uint32_t* row = target.pixels + target.pitch * y;
      for (int x = 0; x < target.width; ++x) row[x] = kFullAlpha;
    }
    return;
  }
  Convert(lib, lib.shown.data(), lib.screen_width, false, target);
}

// Shows the last presented frame again through the palette in force; false
// when the window could not show it.
bool PresentShown(Library& lib) {
  return !lib.has_frame || Present(lib, false);
}

// Notices a loss of the display: clears surfaces 1-255 and marks them lost.
void CheckViewLoss(Library& lib) {
  if (!lib.view) return;
  const uint32_t losses = pf::FrameViewLossCount(lib.view);
  if (losses == lib.losses_seen) return;
  lib.losses_seen = losses;
  LoseSurfaces(lib);
}

}  // namespace

bool ShowIn(Library& lib, intptr_t window, int32_t mode) {
  lib.view = pf::AttachFrameView(window, static_cast<pf::PresentMode>(mode), lib.screen_width,
                                 lib.screen_height, RepaintFrame, &lib);
  if (!lib.view) return false;
  lib.window = window;
  lib.losses_seen = pf::FrameViewLossCount(lib.view);
  pf::CallBeforeEachTurn(PresentPendingPalette, nullptr);
  return true;
}

void StopShowing(Library& lib) {
  if (!lib.view) return;
  pf::CallBeforeEachTurn(nullptr, nullptr);
  pf::DetachFrameView(lib.view);
  lib.view = 0;
}

void PaletteChanged(Library& lib) {
  if (!lib.has_frame) return;
  // Headless or hidden, showing again costs nothing: at once. In a window
  // the change goes with the next present, or shows before the window
  // system's next turn.
  if (!lib.view || !lib.show_window) {
    Present(lib, false);
    return;
  }
  lib.palette_pending = true;
}

void LoseSurfaces(Library& lib) {
  for (int n = 1; n < kSurfaceCount; ++n) {
    Surface* s = lib.surfaces[n].get();
    if (!s || s->kept_on_loss) continue;
    std::memset(s->pixels.get(), 0, static_cast<std::size_t>(s->pitch) * s->height);
    s->lost = true;
  }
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
