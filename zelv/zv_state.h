// What libzelv.so holds between calls: the surfaces, the palette in force,
// the display, the last presented frame and the effect blits' state; and
// the checking halves the routines share. Shared by the zelv/*.cpp files
// that implement the routines of zelv_api.h; nothing outside the library
// sees it.
// SPDX-License-Identifier: Zlib
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pf_zelv.h"
#include "sh_palette.h"
#include "sh_picture.h"
#include "zelv_api.h"
#include "zv_cpu.h"
#include "zv_stores.h"

namespace zv {

constexpr int kSurfaceCount = 256;
// Surface 0 unless a window made by ZVCreateWindow asks for another size.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kMaxSide = ZV_MAX_SIDE;
// Pictures are read up to the same size (shared/ cannot see zelv_api.h).
static_assert(sh::kMaxPictureSide == ZV_MAX_SIDE);
constexpr int kNoKey = -1;

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};

struct FreePixels {
  void operator()(uint8_t* p) const { std::free(p); }
};

struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;  // bytes per row, a multiple of 16
  // calloc'ed (untouched pages cost nothing), kGatherSlack bytes longer
  std::unique_ptr<uint8_t, FreePixels> pixels;
  int32_t key = kNoKey;  // palette index skipped as a source, or kNoKey
  Rect clip;             // always inside the surface
  std::intptr_t dc = 0;  // the device context handed out, 0 when none
  bool locked = false;
  bool lost = false;          // cleared by a loss of the display, not yet reported by ZVRestore
  bool kept_on_loss = false;  // made in memory mode ZV_MEMORY_SYSTEM

  uint8_t* Row(int32_t y) { return pixels.get() + static_cast<std::ptrdiff_t>(y) * pitch; }
  const uint8_t* Row(int32_t y) const {
    return pixels.get() + static_cast<std::ptrdiff_t>(y) * pitch;
  }
};

// A 256 x 256 colour table of the effect blits: entry [source << 8 | destination]
// is the palette index that stands for the two colours together. Built at
// the first blit that needs it, for the palette in `built_for`; rebuilt when
// the palette in force differs, and kept otherwise, prepared or not.
struct ColourTable {
  std::unique_ptr<uint8_t[]> map;  // null until first built
  std::array<ZVPaletteEntry, 256> built_for{};
};

// What ZVEffectPrepare sets up and ZVEffectEnd ends, and the tables that
// outlive both.
struct Effects {
  bool prepared = false;
  int32_t target = 0;  // the one destination of the effect blits while prepared
  ColourTable half;    // nearest entry to the average of the two colours
  ColourTable add;     // nearest entry to their sum, each channel at most 255
};

struct Library {
  std::array<std::unique_ptr<Surface>, kSurfaceCount> surfaces;
  int32_t screen_width = kScreenWidth;  // surface 0, the presented picture
  int32_t screen_height = kScreenHeight;
  std::array<ZVPaletteEntry, 256> palette{};
  int32_t matched = 0;  // the index ZVColorMatch found last

  std::intptr_t view = 0;        // the frame view; 0 for a headless display
  std::intptr_t window = 0;      // the window the view is in; 0 for a headless display
  std::intptr_t own_window = 0;  // the window ZVInitWindow made, closed by ZVEnd
  bool host_window = false;      // the view is in a window of ZVCreateWindow
  uint32_t losses_seen = 0;      // the view's loss count when last looked at

  // Surface 0 as last presented, kept by the present's conversion: a palette
  // change or a repaint shows it again through `palette_xrgb`.
  std::vector<uint8_t> shown;
  std::array<uint32_t, 256> palette_xrgb{};  // the palette of the last present, 0xFFRRGGBB
  bool has_frame = false;
  bool palette_pending = false;      // a palette change waits for a present
  std::vector<uint32_t> test_frame;  // made by ZVTestPresentedFrame only
  int32_t present_count = 0;
  // The pixel loops of the level in force (UseCpuLevel), and the present's
  // choice of stores for them.
  const PixelLoops* loops = &LoopsFor(CpuLevel::kPlain);
  StoreChooser stores;

  int32_t memory_mode = ZV_MEMORY_VIDEO;  // for surfaces made from now on
  bool show_window = true;                // presents reach the window
  Effects effects;
};

// The running library, or null before ZVInit and after ZVEnd. A plain
// pointer beside its owner (zv_library.cpp): every blit of a frame reads it.
extern Library* running;
inline Library* Lib() {
  return running;
}
// Runs the loops of `level`, or of the highest level at or below it that
// the CPU has; the present's stores are chosen again for them.
void UseCpuLevel(Library& lib, CpuLevel level);

// The surface numbered n, or null when n is out of range or not made.
Surface* FindSurface(int32_t n);
// The same, given the running library: the blits call it for every sprite.
inline Surface* SurfaceOf(Library& lib, int32_t n) {
  return n >= 0 && n < kSurfaceCount ? lib.surfaces[n].get() : nullptr;
}
// The checking half shared by routines that work on an existing surface:
// ZV_OK with `out` set to surface n, else the error the routine returns.
int32_t CheckSurface(int32_t n, Surface*& out);
// A cleared surface of width x height in the memory mode in force; null when
// memory runs out.
std::unique_ptr<Surface> MakeSurface(int32_t width, int32_t height);

// A copy of a source rectangle, so that a blit within one surface reads
// pixels as they were before it started.
struct Snapshot {
  std::vector<uint8_t> pixels;  // the rectangle's rows, `pitch` bytes apart, and kGatherSlack
  std::ptrdiff_t pitch = 0;
};
// False when memory runs out.
bool TakeSnapshot(const Surface& s, int64_t left, int64_t top, int64_t width, int64_t height,
                  Snapshot& out);

// A rectangle blit after its checking half: the part that shows and where
// its source lies.
struct BlitArea {
  PixelCopy copy{};  // width and height 0 when nothing shows
  const Surface* source = nullptr;
  int64_t source_left = 0, source_top = 0;  // copy.src within the source surface
  bool within_one_surface = false;
};
// The checking half shared by ZVBitBlt and the effect blits: the surfaces
// looked up, the w x h rectangle at (x, y) clipped against the destination's
// clip rectangle and the source's bounds. ZV_OK with `out` filled, else the
// error the routine returns.
int32_t ClipBlit(Library& lib, int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t src,
                 int32_t sx, int32_t sy, BlitArea& out);
// For a blit within one surface, points `area` at a copy of its source
// rectangle kept in `snapshot`; false when memory runs out.
bool ReadFromSnapshot(BlitArea& area, Snapshot& snapshot);

// Nearest palette entry to 0x00BBGGRR, by the rule of sh_palette.h.
inline uint8_t NearestIndex(const std::array<ZVPaletteEntry, 256>& palette, uint32_t rgb) {
  return sh::NearestPaletteIndex(reinterpret_cast<const uint8_t*>(palette.data()), rgb);
}
void DefaultPalette(std::array<ZVPaletteEntry, 256>& palette);
// Releases every device context handed out over a surface (ZVEnd).
void ReleaseDCs(Library& lib);

// Attaches a frame view of the picture's size to `window` in `mode`
// (ZV_WINDOWED or ZV_FULLSCREEN); false when the window cannot take one.
bool ShowIn(Library& lib, intptr_t window, int32_t mode);
// Detaches the frame view, if any.
void StopShowing(Library& lib);
// Shows the frame after a palette change: at once headless or hidden, else
// with the next present, or before the window system's next turn if none
// comes first.
void PaletteChanged(Library& lib);
// Waits, running the window's events, until the next frame is due at the
// rate of ZVSetFrameRate (zv_time.cpp); returns at once when none is set.
void PaceFrame();
// Clears surfaces 1-255, except those kept on a loss, and marks them lost.
void LoseSurfaces(Library& lib);

}  // namespace zv
