// What libzelv.so holds between calls: the surfaces, the palette in force,
// the display and the last presented frame. Shared by the zelv/*.cpp files
// that implement the routines of zelv_api.h; nothing outside the library
// sees it.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pf_palette.h"
#include "zelv_types.h"

namespace zv {

constexpr int kSurfaceCount = 256;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kMaxSide = 16384;
// All surfaces together: beyond this a new surface is refused rather than
// left for the system's out-of-memory killer to settle.
constexpr int64_t kPixelBudget = int64_t{1} << 30;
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
  int32_t pitch = 0;                            // bytes per row, a multiple of 16
  std::unique_ptr<uint8_t, FreePixels> pixels;  // calloc'ed: untouched pages cost nothing
  int32_t key = kNoKey;                         // palette index skipped as a source, or kNoKey
  Rect clip;                                    // always inside the surface
  std::intptr_t dc = 0;                         // the device context handed out, 0 when none
  bool locked = false;
  bool lost = false;  // cleared by a loss of the display, not yet reported by ZVRestore

  uint8_t* Row(int32_t y) { return pixels.get() + static_cast<std::ptrdiff_t>(y) * pitch; }
  const uint8_t* Row(int32_t y) const {
    return pixels.get() + static_cast<std::ptrdiff_t>(y) * pitch;
  }
};

struct Library {
  std::array<std::unique_ptr<Surface>, kSurfaceCount> surfaces;
  std::array<ZVPaletteEntry, 256> palette{};
  int32_t matched = 0;  // the index ZVColorMatch found last

  std::intptr_t display = 0;  // 0 for a headless display
  uint32_t losses_seen = 0;   // the display's loss count when last looked at

  std::vector<uint8_t> shown;   // surface 0 as last presented, for palette changes
  std::vector<uint32_t> frame;  // the presented frame, 0x00RRGGBB
  bool has_frame = false;
  int32_t present_count = 0;
  bool plain_pixels = false;  // force the plain inner loops
};

// The running library, or null before ZVInit and after ZVEnd.
Library* Lib();
void SetLib(std::unique_ptr<Library> lib);

// The surface numbered n, or null when n is out of range or not made.
Surface* FindSurface(int32_t n);
// The same, given the running library: the blits call it for every sprite.
inline Surface* SurfaceOf(Library& lib, int32_t n) {
  return n >= 0 && n < kSurfaceCount ? lib.surfaces[n].get() : nullptr;
}
// The checking half shared by routines that work on an existing surface:
// ZV_OK with `out` set to surface n, else the error the routine returns.
int32_t CheckSurface(int32_t n, Surface*& out);
// A cleared surface of width x height; null when memory runs out.
std::unique_ptr<Surface> MakeSurface(int32_t width, int32_t height);
// Whether a surface of width x height may take the place of surface n
// within kPixelBudget.
bool WithinBudget(const Library& lib, int32_t n, int32_t width, int32_t height);

// Nearest palette entry to 0x00BBGGRR, by the rule of pf_palette.h.
inline uint8_t NearestIndex(const std::array<ZVPaletteEntry, 256>& palette, uint32_t rgb) {
  return pf::NearestPaletteIndex(reinterpret_cast<const uint8_t*>(palette.data()), rgb);
}
void DefaultPalette(std::array<ZVPaletteEntry, 256>& palette);

// Shows the frame through the palette in force (again, after a palette
// change); false when the display could not show it.
bool PresentShown(Library& lib);
// Notices a loss of the display: clears surfaces 1-255 and marks them lost.
void CheckDisplay(Library& lib);
void LoseSurfaces(Library& lib);

}  // namespace zv
