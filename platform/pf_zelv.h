// What the graphics library sees of the platform: present a frame in a
// window, read a bitmap, add a line to a list box, list display modes.
// Called by libzelv.so only. Every handle is checked: a stale or foreign
// one gives a failure result, never a crash.
#pragma once

#include <cstdint>
#include <vector>

namespace pf {

using Handle = std::intptr_t;

// --- Presenting ---------------------------------------------------------
enum class DisplayMode { kWindow = 1, kFullScreen = 2 };

// Attaches a frame view of width x height pixels to `window`. Full screen
// covers the window's screen and scales by the largest whole factor that
// fits, centred on black. Returns a display handle, 0 on failure.
Handle AttachDisplay(Handle window, DisplayMode mode, int width, int height);
// Shows a frame of 0x00RRGGBB pixels (`pitch` in pixels). Copies it.
bool PresentFrame(Handle display, const uint32_t* xrgb, int width, int height, int pitch);
// Counts how often the display was lost and regained (window hidden or
// minimised and shown again, screen changed). Starts at 0.
uint32_t DisplayLossCount(Handle display);
void DetachDisplay(Handle display);

// --- Bitmaps ------------------------------------------------------------
struct BitmapInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 0;  // 8 (indexed) or 32 (0xAARRGGBB)
  int32_t pitch = 0;           // bytes per row; rows are top-down
  const uint8_t* bits = nullptr;
  int32_t color_count = 0;           // entries in `colors` (8-bit only)
  const uint32_t* colors = nullptr;  // 0xAARRGGBB
};
// False for a handle that is not a live bitmap.
bool GetBitmap(Handle bitmap, BitmapInfo* out);

// --- List boxes and display modes ----------------------------------------
// Appends a line (UTF-8) to a list box; -1 when `listbox` is not one.
int AddListLine(Handle listbox, const char* utf8);

struct DisplayModeInfo {
  int32_t width = 0, height = 0, depth = 0;
  double refresh_hz = 0;  // 0 when unknown
};
// The modes that the display server reports for the screen of `window`
// (or the default screen): on X11 through XRandR, else the current mode
// of each screen. Empty when nothing can be learnt.
std::vector<DisplayModeInfo> ListDisplayModes(Handle window);

}  // namespace pf
