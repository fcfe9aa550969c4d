// Start and end of libzelv.so, and the surfaces' life: memory modes, making
// and duplicating them, filling them from bitmaps, keys, clip rectangles,
// locks, device contexts and the pixel format. Called by the programs
// through the binding.
// SPDX-License-Identifier: Zlib
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "zgdi_internal.h"
#include "pf_zelv.h"
#include "sh_env.h"
#include "zelv_api.h"
#include "zv_error.h"
#include "zv_state.h"

namespace zv {

namespace {

// Owns the running library; `running` mirrors its pointer for cheap reads.
std::unique_ptr<Library>& Holder() {
  static std::unique_ptr<Library> lib;
  return lib;
}

// Surfaces 1-255 that exist; surface 0 and bad numbers give null.
Surface* FindMadeSurface(int32_t n) {
  // Leaves out surface 0, the screen, so ZVDeleteSurface cannot remove it.
  return n == 0 ? nullptr : FindSurface(n);
}

// A surface that the caller may replace or delete: not pinned by a lock or
// a device context that points into its pixels.
bool Replaceable(Library& lib, int32_t n) {
  // An empty slot also counts as replaceable.
  const Surface* s = lib.surfaces[n].get();
  return !s || (!s->locked && s->dc == 0);
}

// The bitmap's pixels into `surface` from its top-left corner, each colour
// mapped to the nearest palette entry.
int32_t CopyBitmapInto(const std::array<ZVPaletteEntry, 256>& palette, Surface& surface,
                       const pf::BitmapInfo& bmp) {
  // Copies only the overlap from the top-left corner. A 100 x 50 bitmap into a 64 x 64 surface
  // writes 64 x 50 pixels and leaves the rest as it was. The format checks come before any write,
  // so a rejected bitmap leaves the surface untouched.
  if (bmp.width <= 0 || bmp.height <= 0 || !bmp.bits) return ZV_ERR_BAD_BITMAP;
  const int32_t width = std::min(bmp.width, surface.width);
  const int32_t height = std::min(bmp.height, surface.height);
  if (bmp.bits_per_pixel == 8) {
    if (bmp.pitch < bmp.width || bmp.color_count < 0 || (bmp.color_count > 0 && !bmp.colors)) {
      return ZV_ERR_BAD_BITMAP;
    }
    // The 256 answers are worked out once, so each pixel costs one table lookup.
    uint8_t map[256];
    for (int i = 0; i < 256; ++i) {
      // Indices beyond the bitmap's table have no colour of their own: black.
      const uint32_t argb = i < bmp.color_count ? bmp.colors[i] : 0;
      // Table entries are read as 0xAARRGGBB and repacked as 0x00BBGGRR for NearestIndex.
      const uint8_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
      const ZVPaletteEntry& same = palette[i];
      if (same.red == r && same.green == g && same.blue == b) {
        map[i] = static_cast<uint8_t>(i);  // a picture made for this palette stays as it is
      } else {
        map[i] = NearestIndex(palette, r | (g << 8) | (static_cast<uint32_t>(b) << 16));
      }
    }
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* s = bmp.bits + static_cast<std::ptrdiff_t>(y) * bmp.pitch;
      uint8_t* d = surface.Row(y);
      for (int32_t x = 0; x < width; ++x) d[x] = map[s[x]];
    }
    return ZV_OK;
  }
  if (bmp.bits_per_pixel == 32) {
    if (bmp.pitch / 4 < bmp.width) return ZV_ERR_BAD_BITMAP;
    // Pictures repeat few colours: remember recent answers, one per hash slot.
    constexpr uint32_t kNone = 0xFFFFFFFF;
    // An rgb value always has a zero top byte, so kNone never matches a real colour.
    std::vector<uint32_t> seen_rgb(4096, kNone);
    std::vector<uint8_t> seen_index(4096, 0);
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* row = bmp.bits + static_cast<std::ptrdiff_t>(y) * bmp.pitch;
      uint8_t* d = surface.Row(y);
      for (int32_t x = 0; x < width; ++x) {
        uint32_t argb;
        std::memcpy(&argb, row + 4 * x, 4);
        const uint32_t rgb = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
        // A fully transparent pixel takes the surface's colour key, where it has one.
        if (argb >> 24 == 0 && surface.key != kNoKey) {
          d[x] = static_cast<uint8_t>(surface.key);
          continue;
        }
        // The top 12 bits of the 32-bit product pick one of 4096 slots. When two colours share a
        // slot, the later one overwrites the earlier, which costs a new search but never gives a
        // wrong index.
        const uint32_t slot = (rgb * 2654435761u) >> 20;
        if (seen_rgb[slot] != rgb) {
          seen_rgb[slot] = rgb;
          seen_index[slot] = NearestIndex(palette, rgb);
        }
        d[x] = seen_index[slot];
      }
    }
    return ZV_OK;
  }
  return ZV_ERR_BAD_BITMAP;
}

// Zeroing `dc` unpins the surface for Replaceable, and it makes a second call do nothing.
void ReleaseDC(Surface& surface) {
  if (surface.dc) ZgdiDeleteSurfaceDC(surface.dc);
  surface.dc = 0;
}

}  // namespace

Library* running = nullptr;

// Assigning to the holder destroys any previous library with all its surfaces. Passing null leaves
// Lib() null, which the routines report as not initialised.
void SetLib(std::unique_ptr<Library> lib) {
  Holder() = std::move(lib);
  running = Holder().get();
}

void UseCpuLevel(Library& lib, CpuLevel level) {
  lib.loops = &LoopsFor(level);
  // Times measured with the old loops say nothing about the new ones. A fresh chooser starts the
  // trial again and keeps only a forced kind.
  lib.stores = StoreChooser(lib.stores.Forced());
}

// A library prints nothing its caller did not ask for: a switch with a
// value that names nothing is told on stderr only under ZELV_DEBUG=1.
static void TellIgnoredSwitch(const std::string& warning) {
  if (!warning.empty() && sh::EnvOn("ZELV_DEBUG"))
    std::fprintf(stderr, "libzelv: %s\n", warning.c_str());
}

void UseSwitches(Library& lib) {
  std::string warning;
  const std::optional<Stores> forced =
      StoresFromSwitch(std::getenv("ZELV_PRESENT_STORES"), warning);
  TellIgnoredSwitch(warning);
  // This chooser is replaced by UseCpuLevel below, which carries over only its forced kind.
  lib.stores = StoreChooser(forced);
  const CpuLevel level =
      LevelFromSwitches(std::getenv("ZELV_CPU"), sh::EnvOn("ZELV_PLAIN_PIXELS"), warning);
  TellIgnoredSwitch(warning);
  UseCpuLevel(lib, level);
}

Surface* FindSurface(int32_t n) {
  Library* lib = Lib();
  // Null before ZVInit and after ZVEnd, as well as for a bad or unmade number.
  return lib ? SurfaceOf(*lib, n) : nullptr;
}

// Checks run in this order: the number (surface 0 is refused), then the size (1 to kMaxSide on
// each side), then whether a lock or device context pins the surface in that slot.
int32_t CheckNewSurface(Library& lib, int32_t n, int32_t width, int32_t height) {
  if (n <= 0 || n >= kSurfaceCount) return ZV_ERR_BAD_SURFACE;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    return ZV_ERR_BAD_ARGUMENT;
  }
  return Replaceable(lib, n) ? ZV_OK : ZV_ERR_BUSY;
}

// Unlike FindMadeSurface, this accepts surface 0.
int32_t CheckSurface(int32_t n, Surface*& out) {
  if (!Lib()) return ZV_ERR_NOT_INITIALISED;
  out = FindSurface(n);
  return out ? ZV_OK : ZV_ERR_BAD_SURFACE;
}

std::unique_ptr<Surface> MakeSurface(int32_t width, int32_t height) {
  auto surface = std::unique_ptr<Surface>(new (std::nothrow) Surface);
  if (!surface) return nullptr;
  surface->width = width;
  surface->height = height;
  // Rounds the width up to a multiple of 16: 100 gives 112, and 16 stays 16.
  surface->pitch = (width + 15) & ~15;
  // The cast comes before the multiplication, so the byte count is worked in size_t rather than
  // int.
  const std::size_t bytes = static_cast<std::size_t>(surface->pitch) * height;
  // calloc leaves every pixel at index 0. On failure the unique_ptr frees the Surface and null is
  // returned.
  surface->pixels.reset(static_cast<uint8_t*>(std::calloc(bytes + kGatherSlack, 1)));
  if (!surface->pixels) return nullptr;
  surface->clip = {0, 0, width, height};
  const Library* lib = Lib();
  // Within ZVInit no library is running yet, so surface 0 is never marked kept_on_loss.
  surface->kept_on_loss = lib && lib->memory_mode == ZV_MEMORY_SYSTEM;
  return surface;
}

// Slot n is skipped because its present surface is about to be replaced. The new size is rounded
// the way MakeSurface rounds it, and kGatherSlack is not counted.
bool WithinBudget(const Library& lib, int32_t n, int32_t width, int32_t height) {
  int64_t used = 0;
  for (int i = 0; i < kSurfaceCount; ++i) {
    const Surface* s = lib.surfaces[i].get();
    if (s && i != n) used += int64_t{s->pitch} * s->height;
  }
  return used + int64_t{(width + 15) & ~15} * height <= kPixelBudget;
}

int32_t MakeSurfaceFor(const Library& lib, int32_t n, int32_t width, int32_t height,
                       std::unique_ptr<Surface>& out) {
  const std::string what = "surface " + std::to_string(n) + ": " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels";
  // The budget is checked before anything is allocated; on either failure `out` holds no surface.
  if (!WithinBudget(lib, n, width, height))
    return Fail(ZV_ERR_NO_MEMORY, what + " would pass the 1 GiB of all surfaces");
  out = MakeSurface(width, height);
  if (!out) return Fail(ZV_ERR_NO_MEMORY, what + ": " + std::strerror(ENOMEM));
  return ZV_OK;
}

}  // namespace zv

using zv::FindSurface;
using zv::Lib;

ZV_EXPORT int32_t ZVInit(int32_t mode, intptr_t window) {
  // Checks run before anything is allocated. A failure after allocation frees the new library,
  // because SetLib comes last.
  if (Lib()) return zv::Fail(ZV_ERR_ALREADY_INITIALISED, "the library runs already");
  if (mode != ZV_WINDOWED && mode != ZV_FULLSCREEN) {
    return zv::Fail(ZV_ERR_BAD_ARGUMENT, "the mode is neither ZV_WINDOWED nor ZV_FULLSCREEN");
  }
  if (window != 0 && !pf::IsWindowHandle(window)) {
    return zv::Fail(
        ZV_ERR_DISPLAY,
        "the window is not one the library can show in: give 0 (headless), a window made by "
        "ZVCreateWindow or one of the bundled programs' platform layer, not an X11 window id "
        "or another toolkit's window");
  }
  auto lib = std::unique_ptr<zv::Library>(new (std::nothrow) zv::Library);
  if (!lib) return ZV_ERR_NO_MEMORY;
  // A window made by ZVCreateWindow says the picture's size; a form and the
  // headless display keep 640 x 480.
  int width = zv::kScreenWidth, height = zv::kScreenHeight;
  // Only a window from ZVCreateWindow may change width and height; otherwise they stay 640 x 480.
  lib->host_window = window != 0 && pf::HostWindowPicture(window, &width, &height);
  lib->screen_width = width;
  lib->screen_height = height;
  lib->surfaces[0] = zv::MakeSurface(width, height);
  if (!lib->surfaces[0]) return ZV_ERR_NO_MEMORY;
  zv::DefaultPalette(lib->palette);
  zv::UseSwitches(*lib);
  if (window != 0) {
    // ZELV_WINDOWED turns a full-screen request into a windowed one.
    if (mode == ZV_FULLSCREEN && sh::EnvOn("ZELV_WINDOWED")) mode = ZV_WINDOWED;
    // The view keeps lib.get(), which stays valid because moving the unique_ptr into the holder
    // does not move the Library itself.
    lib->view = pf::AttachFrameView(window, static_cast<pf::PresentMode>(mode), width, height,
                                    zv::WriteFrame, lib.get());
    if (!lib->view) {
      return zv::Fail(ZV_ERR_DISPLAY, zv::WithToolkitWords("the window cannot take a display"));
    }
    lib->window = window;
    // Starts from the view's present loss count, so only losses after ZVInit are noticed.
    lib->losses_seen = pf::FrameViewLossCount(lib->view);
  }
  zv::SetLib(std::move(lib));
  return ZV_OK;
}

// Device contexts are released and the view detached while the library still exists. `own_window`
// is read before SetLib(nullptr) destroys the library, and that window is destroyed last.
ZV_EXPORT int32_t ZVEnd(void) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  for (auto& surface : lib->surfaces) {
    if (surface) zv::ReleaseDC(*surface);
  }
  if (lib->view) pf::DetachFrameView(lib->view);
  pf::CallBeforeNextTurn(nullptr, nullptr);  // a palette present still waiting
  const intptr_t own_window = lib->own_window;
  zv::SetLib(nullptr);
  if (own_window) pf::DestroyHostWindow(own_window);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVSetMemoryMode(int32_t mode) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (mode != ZV_MEMORY_VIDEO && mode != ZV_MEMORY_SYSTEM) return ZV_ERR_BAD_ARGUMENT;
  // Affects only surfaces made from now on, through MakeSurface's `kept_on_loss`.
  lib->memory_mode = mode;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetMemoryMode(void) {
  const zv::Library* lib = Lib();
  return lib ? lib->memory_mode : ZV_ERR_NOT_INITIALISED;
}

ZV_EXPORT int32_t ZVCreateSurface(int32_t surface, int32_t width, int32_t height) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (const int32_t bad = zv::CheckNewSurface(*lib, surface, width, height)) return bad;
  std::unique_ptr<zv::Surface> made;
  // The new surface is made before the old one is dropped, so a failure leaves the old one in
  // place.
  if (const int32_t bad = zv::MakeSurfaceFor(*lib, surface, width, height, made)) return bad;
  lib->surfaces[surface] = std::move(made);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVDeleteSurface(int32_t surface) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (!zv::FindMadeSurface(surface)) return ZV_ERR_BAD_SURFACE;
  if (!zv::Replaceable(*lib, surface)) return ZV_ERR_BUSY;
  lib->surfaces[surface].reset();
  return ZV_OK;
}

ZV_EXPORT int32_t ZVDuplicateSurface(int32_t dst, int32_t src) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(src, s)) return bad;
  zv::Library& lib = *Lib();
  // Copying onto the source itself is refused before any other check on `dst`.
  if (dst == src) return ZV_ERR_BAD_ARGUMENT;
  if (const int32_t bad = zv::CheckNewSurface(lib, dst, s->width, s->height)) return bad;
  std::unique_ptr<zv::Surface> made;
  if (const int32_t bad = zv::MakeSurfaceFor(lib, dst, s->width, s->height, made)) return bad;
  // Both surfaces have the same width, hence the same pitch, so one copy covers every row. Key and
  // clip come along; lock, device context and `lost` do not.
  std::memcpy(made->pixels.get(), s->pixels.get(), static_cast<std::size_t>(s->pitch) * s->height);
  made->key = s->key;
  made->clip = s->clip;
  lib.surfaces[dst] = std::move(made);
  return ZV_OK;
}

// `width` and `height` size the surface, not the bitmap. A larger bitmap is cut, and a smaller one
// leaves the rest at index 0. The new surface has no key yet, so fully transparent 32-bit pixels
// are matched by colour.
ZV_EXPORT int32_t ZVCreateSprite(int32_t surface, intptr_t bitmap, int32_t width, int32_t height) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (const int32_t bad = zv::CheckNewSurface(*lib, surface, width, height)) return bad;
  pf::BitmapInfo info;
  if (!pf::GetBitmap(bitmap, &info)) return ZV_ERR_BAD_BITMAP;
  std::unique_ptr<zv::Surface> made;
  if (const int32_t bad = zv::MakeSurfaceFor(*lib, surface, width, height, made)) return bad;
  // Fill the new surface first, so that a failure leaves the old one in place.
  const int32_t result = zv::CopyBitmapInto(lib->palette, *made, info);
  if (result < 0) return result;
  lib->surfaces[surface] = std::move(made);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVCopyBitmap(int32_t surface, intptr_t bitmap) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  pf::BitmapInfo info;
  if (!pf::GetBitmap(bitmap, &info)) return ZV_ERR_BAD_BITMAP;
  // Writes into the surface as it stands, ignoring its clip rectangle and lock.
  return zv::CopyBitmapInto(Lib()->palette, *s, info);
}

ZV_EXPORT int32_t ZVSetColorKey(int32_t surface, int32_t key) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  if (key < -1 || key > 255) return zv::FailIndex(key);
  // -1 takes the index ZVColorMatch found last; it does not mean no key.
  s->key = key == -1 ? Lib()->matched : key;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetColorKey(int32_t surface) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  return s->key == zv::kNoKey ? ZV_ERR_NO_KEY : s->key;
}

ZV_EXPORT int32_t ZVSetClipRect(int32_t surface, int32_t left, int32_t top, int32_t right,
                                int32_t bottom) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  // Clamped to the surface: (-10, 5, 700, 40) on 640 x 480 gives (0, 5, 640, 40). An empty or
  // inverted result becomes all zeros, so the shapes then draw nothing.
  zv::Rect clip{std::max(left, 0), std::max(top, 0), std::min(right, s->width),
                std::min(bottom, s->height)};
  if (clip.Empty()) clip = {0, 0, 0, 0};
  s->clip = clip;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVResetClipRect(int32_t surface) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  s->clip = {0, 0, s->width, s->height};
  return ZV_OK;
}

ZV_EXPORT int32_t ZVCopyClipRect(int32_t dst, int32_t src) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(src, s)) return bad;
  const zv::Rect clip = s->clip;
  // Goes through ZVSetClipRect, so the rectangle is clamped again to the destination's size.
  return ZVSetClipRect(dst, clip.left, clip.top, clip.right, clip.bottom);
}

ZV_EXPORT int32_t ZVLock(int32_t surface) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  // Locks do not nest; while one holds, the surface cannot be replaced or deleted.
  if (s->locked) return ZV_ERR_BUSY;
  s->locked = true;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVUnlock(int32_t surface) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  if (!s->locked) return ZV_ERR_BAD_ARGUMENT;
  s->locked = false;
  return ZV_OK;
}

ZV_EXPORT uint8_t* ZVGetSurfacePtr(int32_t surface, int32_t* width, int32_t* height,
                                   int32_t* pitch) {
  // Gives no error code, only null, and needs no lock; each output pointer is optional.
  zv::Surface* s = FindSurface(surface);
  if (!s) return nullptr;
  if (width) *width = s->width;
  if (height) *height = s->height;
  if (pitch) *pitch = s->pitch;
  return s->pixels.get();
}

ZV_EXPORT intptr_t ZVGetDC(int32_t surface) {
  zv::Surface* s = FindSurface(surface);
  // A surface has at most one device context at a time; 0 when it already has one or does not
  // exist.
  if (!s || s->dc) return 0;
  s->dc = ZgdiCreateSurfaceDC(s->pixels.get(), s->width, s->height, s->pitch,
                            reinterpret_cast<const uint8_t*>(Lib()->palette.data()));
  return s->dc;
}

ZV_EXPORT int32_t ZVReleaseDC(int32_t surface, intptr_t dc) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  // Only the exact handle ZVGetDC returned for this surface is accepted.
  if (dc == 0 || dc != s->dc) return ZV_ERR_BAD_ARGUMENT;
  zv::ReleaseDC(*s);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetPixelFormat(void) {
  // Surfaces hold one byte per pixel, so the format is always 8 once running.
  return Lib() ? 8 : ZV_ERR_NOT_INITIALISED;
}

ZV_EXPORT intptr_t ZVGetDDPtr(void) {
  return 0;  // no system drawing object stands behind this library
}
