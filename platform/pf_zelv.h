// What the graphics library sees of the platform: present a frame in a
// window, read a bitmap, add a line to a list box, list display modes.
// Called by libzelv.so only. Every handle is checked: a stale or foreign
// one gives a failure result, never a crash.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sh_handle_type.h"

namespace pf {

// Handles come from the numbering that both libraries share (sh_handles.h).
using sh::Handle;

// --- Presenting ---------------------------------------------------------
enum class PresentMode { kWindow = 1, kFullScreen = 2 };

// Where the library writes a frame: 0xFFRRGGBB pixels of the picture's
// rectangle, width x height pixels, rows `pitch` pixels apart. Mostly each
// frame pixel is `scale` x `scale` pixels large (width and height `scale`
// times the frame's); on a screen scaled by a fraction the rectangle is no
// whole multiple of the frame (`scale` 0), and frame pixels become blocks
// of 1 or more whole pixels. The memory is the frame view's, lent for one
// write.
struct FrameTarget {
  uint32_t* pixels = nullptr;
  std::ptrdiff_t pitch = 0;
  int scale = 1;
  int width = 0;
  int height = 0;
};
// Fills `target` with the picture last shown: called by the frame view
// only when the window needs the picture again and kept none (an exposure,
// a repaint of a backing store, a grab), never for a new frame.
using FrameRepainter = void (*)(void* context, const FrameTarget& target);

// Attaches a frame view of width x height pixels to `window`. Full screen
// covers the window's screen and scales by the largest whole factor that
// fits, centred on black; a window fills its client area. On a scaled
// screen both count the screen's own (device) pixels. Windowed, a form's
// client area is the picture's size; a host window's is the picture scaled
// by the largest whole factor that keeps the window within three quarters
// of the screen's room, but at least as far as 640 wide or 480 high where
// that fits on the screen (a 320 x 240 picture shows at 640 x 480 or more).
// `repaint(context, ...)` makes the picture again for repaints. Returns a
// frame view handle, 0 on failure.
Handle AttachFrameView(Handle window, PresentMode mode, int width, int height,
                       FrameRepainter repaint, void* context);
// What BeginFrame lent.
enum class FrameStart {
  kLent,   // `target` is the image the frame goes into; EndFrame shows it
  kKept,   // no image now (hidden, nothing of the picture fits, or an image
           // the picture cannot go straight into): the caller keeps the
           // frame, and EndFrame has the view repaint it where it shows
  kFailed  // the window is gone or cannot show the picture: no EndFrame
};
// Starts a frame: lends the image that goes to the screen.
FrameStart BeginFrame(Handle view, FrameTarget* target);
// Shows the frame BeginFrame started.
void EndFrame(Handle view);
// Runs fn(context) before every turn of the window system: at the start of
// each yield (DoEvents), and whenever the event loop is about to wait. A
// later call replaces the earlier one; fn null stops it. One per process.
void CallBeforeEachTurn(void (*fn)(void*), void* context);
// Counts how often the frame view was lost and regained (window hidden or
// minimised and shown again, screen changed). Starts at 0.
uint32_t FrameViewLossCount(Handle view);
void DetachFrameView(Handle view);

// --- Host windows --------------------------------------------------------
// Windows of the platform's own for a program without forms (a C program on
// the library). One queue of events and one key state serve them all.
enum class HostEventType : int32_t {
  kNone = 0,
  kKeyDown,
  kKeyUp,
  kQuit,  // the Close command, or SIGTERM/SIGINT
  kFocusGained,
  kFocusLost,
  kDisplayLost,  // hidden or minimised
  kDisplayRestored,
  kMouseMotion,
  kButtonDown,
  kButtonUp,
  kWheel,
};
// Mouse buttons as bits: a button event's `button`, the buttons held.
enum : int32_t { kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4 };
struct HostEvent {
  HostEventType type = HostEventType::kNone;
  int32_t key = 0;  // the platform's virtual-key code (pf_window.h), 1-255
  bool repeat = false;
  int32_t shift = 0;  // 1 Shift, 2 Ctrl, 4 Alt
  // Mouse events: the pointer in picture pixels (see HostMouseState); the
  // button that went down or up, or for motion and the wheel those held;
  // wheel steps, positive away from the user.
  int32_t x = 0, y = 0;
  int32_t button = 0;
  int32_t wheel = 0;
};

// Makes and shows a window titled `title_utf8` for a picture of width x
// height pixels: windowed, a fixed client area of the picture scaled by a
// whole factor (see AttachFrameView); full screen, its whole screen. Starts
// the application object when none runs. 0, with the reason in `why`,
// without a display (unless QT_QPA_PLATFORM=offscreen asks for the
// invisible one) or off the window system's thread.
Handle CreateHostWindow(const char* title_utf8, PresentMode mode, int width, int height,
                        std::string* why);
// False for a handle that is not a live host window.
bool DestroyHostWindow(Handle window);
// The window system's last warning since the last call, "" for none. Where
// CreateHostWindow starts the window system, its messages go here instead
// of stderr (unless ZELV_DEBUG=1 in the environment); a caller whose
// window routine failed adds the words to its detail.
std::string TakeToolkitMessage();
// The windowed factor of every host window, open and made later: -1 the
// rule of CreateHostWindow, 0 the largest whole factor whose window fits
// the screen's free area, else that factor (at most the largest that fits).
void SetHostWindowScale(int scale);
// Whether the player may size host windows (open and made later); the
// picture then takes the largest whole factor of the client area, centred
// on black.
void SetHostWindowsResizable(bool on);
// Whether Alt+Enter switches a host window between window and full screen
// (on at start); the keys are not queued when it does.
void SetHostAltEnter(bool on);
// Full screen on or off; false when `window` is not a live host window.
bool SetHostFullScreen(Handle window, bool on);
// 1 full screen, 0 windowed, -1 not a live host window.
int HostFullScreen(Handle window);
// The picture size the window was made for; false when it is not one.
bool HostWindowPicture(Handle window, int* width, int* height);
// Runs the window system's pending events: keys into the queue and the
// key state. Nothing off the window system's thread.
void PumpHostEvents();
// The oldest queued event into `out` (null: only asks), taken off the queue
// when `remove`; false when none waits.
bool TakeHostEvent(HostEvent* out, bool remove);
// Runs events until one is queued or `timeout_ms` passed (negative: no
// limit): 1 when one waits, 0 after the time, -1 when no host window lives
// and none waits.
int WaitHostEvent(int timeout_ms);
// Runs events for `ms` milliseconds, or sleeps when no host window lives.
void RunEventsFor(int ms);
// Runs events until CLOCK_MONOTONIC reads `deadline_ns`, or sleeps until
// then when no host window lives; the last millisecond is slept, so that
// the return comes on time without spinning.
void RunEventsUntilNs(int64_t deadline_ns);
// Whether the key (virtual-key code) is down in a host window, or was
// pressed since the last call for it asked (a tap between two calls counts
// once).
bool HostKeyDown(int key);
// Where the pointer was last seen over a host window, in pixels of the
// picture (through the window's factor and border, in device pixels on a
// scaled screen; outside 0 to width - 1 and height - 1 over the border, not
// clamped; -1, -1 before it first came), and the buttons down, or pressed
// since the last call (a click between two calls counts once), as bits.
int32_t HostMouseState(int32_t* x, int32_t* y);
// Shows or hides the pointer over every host window, and those made later.
void ShowHostCursor(bool show);
// True once the Close command reached a host window; a new window after
// the last one was destroyed starts again at false.
bool HostQuitRequested();
// Whether `window` names a window that AttachFrameView takes (a form or a
// host window).
bool IsWindowHandle(Handle window);

// --- Bitmaps ------------------------------------------------------------
struct BitmapInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 0;  // 8 (indexed) or 32 (0xAARRGGBB)
  int32_t pitch = 0;           // bytes per row; rows are top-down
  const uint8_t* bits = nullptr;
  int32_t color_count = 0;           // entries in `colors` (8-bit only)
  const uint32_t* colors = nullptr;  // 0xAARRGGBB
  int32_t transparent = -1;          // the first colour of alpha 0 (8-bit only), or -1
};
// False for a handle that is not a live bitmap.
bool GetBitmap(Handle bitmap, BitmapInfo* out);
// A bitmap read from the BMP or PNG file at `path` (UTF-8; a relative path
// from the current folder), reading only what the picture's headers and
// pixel data need; 0 with the reason in `why`. Sides up to kMaxPictureSide
// (sh_picture.h), the largest surface's.
Handle LoadBitmapFile(const char* path, std::string* why);
// False for a handle that is not a live bitmap.
bool FreeBitmap(Handle bitmap);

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
