// What the graphics library sees of the platform: present a frame in a
// window, read a bitmap, add a line to a list box, list display modes.
// Called by libzelv.so only. Every handle is checked: a stale or foreign
// one gives a failure result, never a crash.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pf_handle_type.h"

namespace pf {

// --- Presenting ---------------------------------------------------------
enum class PresentMode { kWindow = 1, kFullScreen = 2 };

// Where the library writes a frame: 0xFFRRGGBB pixels of the picture's
// rectangle, width x height pixels, rows `pitch` pixels apart. Mostly each
// frame pixel is `scale` x `scale` pixels large (width and height `scale`
// times the frame's); on a screen scaled by a fraction the rectangle is no
// whole multiple of the frame (`scale` 0), and frame pixels become blocks
// of 1 or more whole pixels. The memory is the frame view's; it is lent for one write.
struct FrameTarget {
  uint32_t* pixels = nullptr;
  std::ptrdiff_t pitch = 0;
  int scale = 1;
  int width = 0;
  int height = 0;
};
// Fills `target` with the picture to show; called by PresentFrame, and by
// the frame view whenever the window needs the picture again and kept none
// (a repaint of a backing store, a grab).
using FrameWriter = void (*)(void* context, const FrameTarget& target);

// Attaches a frame view of width x height pixels to `window`. Full screen
// covers the window's screen and scales by the largest whole factor that
// fits, centred on black; a window fills its client area. On a scaled
// screen both count the screen's own (device) pixels. `write(context, ...)`
// makes the pictures. Returns a frame view handle, 0 on failure.
Handle AttachFrameView(Handle window, PresentMode mode, int width, int height, FrameWriter write,
                       void* context);
// Lends the frame view's image to the writer and shows the result; false (the
// writer not called) when the window is gone.
bool PresentFrame(Handle view);
// Runs fn(context) once before the window system's next turn: at the start
// of the next yield (DoEvents), or before the event loop waits. A later call
// replaces an earlier one not yet run; fn null cancels. One slot per process.
void CallBeforeNextTurn(void (*fn)(void*), void* context);
// Counts how often the frame view was lost and regained (window hidden or
// minimised and shown again, screen changed). Starts at 0.
uint32_t FrameViewLossCount(Handle view);
void DetachFrameView(Handle view);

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
