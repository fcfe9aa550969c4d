// libzelv.so, the software 256-colour graphics library: the routines it
// exports and what they mean. Included by every zelv/*.cpp (definitions get
// their C linkage and visibility from here), by the library's tests, and by
// any C or C++ caller that links the library itself. It needs only its two
// neighbours: zelv_types.h and the routine list zelv_routines.inc, installed
// with it as <zelv/...> (pkg-config zelv, or CMake's Zelv::zelv).
//
// Surfaces
//   Surfaces are numbered 0-255. Surface 0 is the back buffer that ZVInit
//   makes, 640 x 480 unless a window of ZVCreateWindow asks for another size; the others are made
//   by ZVCreateSurface or ZVCreateSprite (1 to 16384 pixels a side, at most 1 GiB of pixels for all
//   surfaces together); surface 0 cannot be re-made or deleted. Pixels are palette indices, one
//   byte each, rows `pitch` bytes apart (the pitch may exceed the width). All surfaces share the
//   one palette in force: 256 entries of red, green, blue, flags. ZVGetPixelFormat returns 8, the
//   bits per pixel of every surface.
//   ZVDuplicateSurface(dst, src) makes surface dst (not 0, not src) anew as a
//   copy of surface src: size, pixels, colour key and clip rectangle.
//   ZVFillMemory(surface, index) fills the whole surface with palette index
//   0-255, clip rectangle or not.
//
// Memory modes
//   ZVSetMemoryMode(mode) chooses where surfaces made from then on live:
//   those made in ZV_MEMORY_VIDEO (0, in force after ZVInit) lose their
//   pixels with the display (see lost surfaces below); those made in
//   ZV_MEMORY_SYSTEM (1) keep them, and ZVRestore does not count them.
//   Surface 0 is never lost. ZVGetMemoryMode returns the mode in force.
//
// Start and end
//   ZVInit(mode, window) makes surface 0 (cleared to index 0) and the default
//   palette, sets the matched colour to 0 and attaches the display to
//   `window`, which is one of:
//     0            a headless display: every routine works, and ZVUpdate
//                  produces the presented frame without showing it; surface
//                  0 is 640 x 480;
//     a handle from ZVCreateWindow: surface 0 takes the window's picture
//                  size;
//     a form of the platform layer (the demo's, by its handle): 640 x 480.
//   Anything else (an X11 window id, another toolkit's window) is
//   ZV_ERR_DISPLAY, and ZVGetError says why. Mode ZV_FULLSCREEN (2): the
//   window covers its screen and shows the picture scaled by the largest
//   whole factor that fits, centred on black. Mode ZV_WINDOWED (1): a form
//   shows it in a client area of its size; a window of ZVCreateWindow scales
//   it by a whole factor (see ZVCreateWindow). ZELV_WINDOWED=1 in the
//   environment turns mode 2 into mode 1. ZVEnd frees everything and
//   detaches from the window (closing it when ZVInitWindow made it). Any
//   call before ZVInit or after ZVEnd returns an error, except the host
//   routines below that need no ZVInit.
//
// The default palette (flags 0):
//     0-15   the 16 system colours: black, maroon, green, olive, navy,
//            purple, teal, silver (192), grey (128), red, lime, yellow,
//            blue, fuchsia, aqua, white
//    16-231  a 6 x 6 x 6 colour cube, index 16 + 36 r + 6 g + b, each of
//            r, g, b 0-5 standing for the level 51 times itself
//   232-255  24 greys, level 8 + 10 i for i = 0-23 (8 to 238)
//
// Palette
//   ZVSetPalette(path): path in UTF-8. Accepts an ordinary file (anything
//   else, a FIFO or a device, is refused at once) that starts with "BM",
//   has 8 bits per pixel (bytes 28-29) and at least 1078 bytes, and takes its
//   256 colour entries from bytes 54-1077 (blue, green, red, reserved; flags
//   become 0) whatever the header's colour count or header size say. Anything
//   else leaves the palette unchanged and returns an error.
//   ZVGetPaletteEntries / ZVSetPaletteEntries copy `count` entries from
//   `first`; a range outside 0-255 is refused. Every change of the palette
//   in force shows at once, as on a 256-colour display: the last presented
//   frame is presented again through the new entries before the window
//   system's next turn (the next yield, or before the event loop waits),
//   unless a ZVUpdate comes first and shows them with its frame; every later
//   present or repaint goes through them. ZVGetPalettePtr gives the 256
//   entries in force; writes through it show at the next ZVUpdate.
//
// Colours
//   Colour values are 0x00BBGGRR (red in the low byte; the top byte is
//   ignored). ZVColorMatch(rgb) returns the index of the nearest palette
//   colour (squared distance over red, green and blue; the lowest index on a
//   tie) and remembers it as the "matched colour". ZVClear(surface, rgb,
//   flag) fills the whole surface, clip rectangle or not, with the index
//   nearest to rgb; the flag has no effect.
//
// Colour keys
//   ZVSetColorKey(surface, key): key 0-255 is that index; -1 is the matched
//   colour at the time of the call. A surface has no key until one is set.
//   ZVGetColorKey(surface) returns the key index 0-255 (a key set as -1 reads
//   back as the index it stood for), or ZV_ERR_NO_KEY when it has none.
//
// Bitmaps
//   ZVCreateSprite(n, bitmap, w, h) makes surface n of w x h and copies the
//   bitmap into it; ZVCopyBitmap(n, bitmap) copies it into the existing
//   surface n. Both copy the part that overlaps the surface, from the top-left
//   corner; the rest of a new surface is index 0. Each bitmap colour (from
//   the bitmap's own colour table, or the pixel's colour for 32-bit bitmaps)
//   becomes the nearest entry of the palette in force; an 8-bit bitmap's
//   colour that equals the palette entry of the same index keeps its index.
//
// Blits
//   ZVBitBlt(dst, x, y, w, h, src, sx, sy, flags): flags 0 honours the
//   source surface's colour key (keyed pixels are skipped); any other value
//   copies every pixel. ZVStretchBlt(dst, x, y, w, h, src, sx, sy, sw, sh,
//   flag) scales by nearest neighbour (destination pixel i takes source pixel
//   floor((2i + 1) sw / 2w)) and copies every pixel, keyed or not; the flag
//   asks to wait for completion and has no effect here. Negative sizes are
//   errors; a zero size draws nothing.
//   Clip rectangles: left and top inclusive, right and bottom exclusive,
//   intersected with the surface; an empty one lets nothing through.
//   ZVResetClipRect makes it the whole surface again; ZVCopyClipRect(dst,
//   src) gives dst the clip rectangle of src, as ZVSetClipRect would with its
//   four sides. Every blit is clipped against the destination's bounds and clip rectangle and the
//   source's bounds before any pixel moves; a blit within one surface behaves as if the source were
//   copied first.
//
// Effects
//   ZVEffectPrepare(surface) starts the effect blits for drawing on
//   `surface` and builds their colour tables from the palette in force;
//   ZVEffectEnd ends them. Between the two the effect blits draw on that
//   surface only (another destination is ZV_ERR_BAD_SURFACE); outside, they
//   return ZV_ERR_NOT_PREPARED. A second ZVEffectPrepare before ZVEffectEnd
//   is ZV_ERR_BUSY; ZVEffectEnd without one is ZV_ERR_BAD_ARGUMENT.
//   Every effect blit skips the source's keyed pixels, is clipped as the
//   blits above are, and within one surface reads the old pixels.
//   ZVEffectTableBlt(dst, x, y, w, h, src, sx, sy, table) copies as ZVBitBlt
//   does, each source index i written as table[i] (256 bytes; null is
//   refused).
//   ZVEffectHalfBlt and ZVEffectAddBlt (the arguments of ZVBitBlt without
//   flags) write, for source index s over destination index d, the palette
//   entry nearest (as ZVColorMatch finds it) to the average of their colours
//   (red, green and blue each the two values' sum halved, rounded down) or
//   to their sum (each channel at most 255). They look each pair up in a
//   256 x 256 table, rebuilt at the next such blit whenever the palette in
//   force has changed, by any routine or through ZVGetPalettePtr; a rebuild
//   costs some milliseconds.
//   ZVEffectRotateBlt(dst, x, y, src, sx, sy, w, h, angle) turns the w x h
//   source rectangle at (sx, sy) by `angle` degrees clockwise (as seen, y
//   down) about its centre and draws it centred on the centre of the
//   rectangle (x, y, w, h); corners may reach beyond that rectangle. A
//   destination pixel whose centre, turned back, falls inside the source
//   rectangle and the source surface takes the source pixel it falls in
//   (nearest sampling). Sines and cosines are taken in steps of 1/65536, so
//   quarter turns are exact; a centre that falls on a pixel edge takes the
//   pixel to its right or below. Negative sizes are errors; a zero size
//   draws nothing.
//
// Presenting and lost surfaces
//   ZVUpdate(flag) converts surface 0 through the palette in force into the
//   presented frame (0x00RRGGBB) and shows it; the flag has no effect. It
//   returns ZV_ERR_DISPLAY when the window can no longer show it (its form
//   was unloaded); the frame is still made.
//   ZVSetShowWindow(show): 0 keeps frames off the window: ZVUpdate and
//   palette changes still make the presented frame, and the window keeps
//   what it showed last. Non-zero (as after ZVInit) shows the last frame at
//   once and every later one; ZV_ERR_DISPLAY when that frame cannot be shown.
//   When the display is lost and regained (the window hidden or minimised and
//   shown again, the screen changed), the library clears the pixels of every
//   surface but 0; the next ZVRestore returns how many surfaces were lost
//   (each once, however often it was lost; one made again since does not
//   count), then 0 until the next loss. Keys, clip rectangles and the
//   palette stay.
//
// Device contexts
//   ZVGetDC(surface) gives a device context of the text layer (libzgdi.so)
//   that draws on the surface with the palette in force, one at a time per
//   surface; 0 on failure. ZVReleaseDC(surface, dc) takes it back. A surface
//   that holds a device context, or is locked, cannot be re-created or
//   deleted; ZVEnd takes back every device context still held.
//
// Direct access
//   ZVLock(surface) pins the surface (it cannot be re-created or deleted
//   until ZVUnlock), so the pointer from ZVGetSurfacePtr stays valid.
//   ZVGetSurfacePtr(surface, width, height, pitch) returns the pixels and
//   fills whichever of the three pointers is not null; null for a bad
//   surface. Pointers stay valid until the surface is re-created or deleted
//   or ZVEnd. ZVDeleteSurface frees a surface other than 0.
//   ZVGetDDPtr returns 0: no system drawing object stands behind this
//   library, so there is none to hand out.
//
// Display modes
//   ZVEnumDisplayMode(window, listbox) adds one line per display mode that
//   the display server reports to the list box, largest first, such as
//   "1024 x 768  24 bit  60 Hz" (the rate left out where it is unknown).
//   It needs no ZVInit and keeps nothing; it returns the number of lines
//   added, or ZV_ERR_BAD_ARGUMENT when the list box refuses the first line.
//
// Host routines: a program of one's own (C or C++, no window system of its
// own) opens a window, reads keys, keeps time, loads pictures and draws text
// with these; the demo and the lister never call them. Call them from the
// thread that calls every other routine. ZVGetError() gives the calling
// thread the reason (UTF-8, "" when none) for its last failure of ZVInit,
// ZVInitWindow, ZVCreateWindow, ZVDestroyWindow, ZVWaitEvent, ZVLoadBitmap,
// ZVDrawText and ZVTextWidth (a success does not clear it); the other
// routines' codes say all there is.
//
// Windows
//   ZVCreateWindow(title, mode, width, height) opens and shows a window titled
//   `title` (UTF-8, null for none) for a picture of width x height pixels:
//   0 x 0 for 640 x 480, else 64 to 1920 wide and 64 to 1080 high
//   (ZV_ERR_BAD_ARGUMENT otherwise, as is a mode other than ZV_WINDOWED or
//   ZV_FULLSCREEN). It returns the window's handle for ZVInit, or a
//   negative ZV_ERR_*: ZV_ERR_DISPLAY when there is no display to open it on
//   (DISPLAY and WAYLAND_DISPLAY unset, or the X server does not answer;
//   QT_QPA_PLATFORM=offscreen asks for an invisible one and gets it). It
//   starts the window system when nothing has. Windowed, the picture is
//   scaled by the largest whole factor that keeps the window within three
//   quarters of the screen's free area, but at least as far as 640 wide or
//   480 high where that fits on the screen (320 x 240 shows at 640 x 480 or
//   more); full screen, by the largest whole factor that fits, centred on
//   black. The window's size follows the picture, not the user.
//   ZVDestroyWindow(window) closes a window of ZVCreateWindow
//   (ZV_ERR_BAD_ARGUMENT for any other handle, ZV_ERR_BUSY for the one
//   that ZVInitWindow made: ZVEnd closes that one). A library still
//   showing in a closed window gets ZV_ERR_DISPLAY from ZVUpdate.
//   ZVInitWindow(title, mode, width, height) does both ZVCreateWindow and
//   ZVInit(mode, window); on failure no window stays open.
//
// Events
//   A window of ZVCreateWindow queues its events: ZV_EVENT_KEY_DOWN and
//   ZV_EVENT_KEY_UP with the key's ZV_KEY_* code and the ZV_MOD_* bits
//   (keys without a code are not told; a held key repeats as key-down
//   events with `repeat` 1 and no key-up between, except where the window
//   system, on a busy machine, tells a repeat as a release and a press), ZV_EVENT_QUIT when its
//   Close command is chosen or the process gets SIGTERM or SIGINT (the
//   window stays open: the program decides), ZV_EVENT_FOCUS_GAINED and
//   _LOST (on losing the focus every key still down goes up, with its
//   key-up event), ZV_EVENT_DISPLAY_LOST and _RESTORED (hidden or minimised,
//   and shown again; see ZVRestore). One queue serves every such window; it
//   keeps up to 1024 events and drops newer ones while full.
//   ZVPollEvent(event) runs the window system's pending events, then takes
//   the oldest queued event into `event` and returns 1, or returns 0 when
//   none waits; a null `event` only asks (1 when one waits, none taken).
//   ZVWaitEvent(event, timeout_ms) waits up to timeout_ms milliseconds (-1:
//   as long as it takes) for an event and takes it as ZVPollEvent does;
//   0 when the time passed; ZV_ERR_BAD_ARGUMENT for a timeout below -1,
//   ZV_ERR_DISPLAY when no window of ZVCreateWindow is open and none waits.
//   ZVKeyDown(key) is 1 while the key (0-255) is down in such a window,
//   and also once after a press that was let go before ZVKeyDown asked for
//   that key (a quick tap between two frames is not lost); else 0. ZVQuitRequested() is 1 from the
//   first ZV_EVENT_QUIT on, until a window is made again after every window was closed. The window
//   system's events run in ZVPollEvent, ZVWaitEvent, ZVDelay and, for a library shown in a window
//   of ZVCreateWindow, at the end of every ZVUpdate; so a loop that only draws and presents stays
//   responsive and sees its keys:
//       while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) { draw(); ZVUpdate(0); }
//
// Time
//   ZVGetTicks() gives milliseconds since the library was loaded, from a
//   monotonic clock, wrapping at 2^32. ZVDelay(ms) waits that long (ms 0 or
//   more, else ZV_ERR_BAD_ARGUMENT) while windows of ZVCreateWindow keep
//   answering (their events are queued); without one it sleeps.
//
// Pictures
//   ZVLoadBitmap(path, width, height) reads a BMP file (any the platform's
//   picture reader takes: 1, 4, 8, 16, 24 and 32 bits, compressed or not) at
//   `path` (UTF-8; relative to the current folder, as fopen takes it; an
//   ordinary file only) into a bitmap handle for ZVCreateSprite and
//   ZVCopyBitmap, and fills whichever of width and height is not null. It
//   needs no ZVInit. ZV_ERR_BAD_FILE (ZVGetError names the file and the
//   reason) when the file cannot be read or holds no such picture,
//   ZV_ERR_BAD_ARGUMENT for a null path. ZVFreeBitmap(bitmap) frees it
//   (ZV_ERR_BAD_BITMAP for a handle that is not a live bitmap); the surfaces
//   made from it keep their pixels.
//
// Text
//   ZVDrawText(surface, x, y, text, index, face, size) draws the UTF-8 text
//   in palette index `index` (0-255), only its glyphs' pixels, the
//   background left as it is, in the face family named `face` (UTF-8; null
//   for the default sans-serif face; a name not installed gives the nearest
//   face that fontconfig finds) with a character cell `size` pixels high
//   (1-1000): the text's cell has its top-left corner at (x, y) and spans
//   rows y to y + size - 1. It is clipped to the surface's clip rectangle.
//   Bytes that are not UTF-8 draw a replacement glyph; characters the face
//   lacks come from a face that has them, where one is installed. It
//   returns the width of the line in pixels (drawn or not), or a negative
//   ZV_ERR_*. ZVTextWidth(text, face, size) returns that width without
//   drawing, and needs no ZVInit.
//
// Results
//   0 or a positive value for success, a negative ZV_ERR_* value for an
//   error, except ZVGetDC (0 on failure), the pointer routines (null on
//   failure), ZVGetTicks (a count) and ZVGetError (a text). Every routine runs on the caller's
//   thread; the library is not meant to be called from two threads at once.
//
// Pixel paths: the blits and the present's palette conversion pick a faster
// inner loop where one was measured to help; ZELV_PLAIN_PIXELS=1 in the
// environment (read by ZVInit) or ZVTestSetPlainPixels forces the plain
// loops of both, for tests and bug reports.
#pragma once

#include <stdint.h>

#include "zelv_types.h"

#ifdef __cplusplus
#define ZV_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define ZV_EXPORT __attribute__((visibility("default")))
#endif

enum {
  ZV_OK = 0,
  ZV_ERR_NOT_INITIALISED = -1,  // before ZVInit or after ZVEnd
  ZV_ERR_BAD_SURFACE = -2,      // out of 0-255, not made, or surface 0 where refused
  ZV_ERR_BAD_ARGUMENT = -3,     // bad size, range, mode, key or null pointer
  ZV_ERR_BAD_FILE = -4,         // a palette or BMP file that cannot be read or is not one
  ZV_ERR_BAD_BITMAP = -5,       // not a live bitmap handle, or an unusable format
  ZV_ERR_NO_MEMORY = -6,
  ZV_ERR_DISPLAY = -7,              // the window cannot take a display
  ZV_ERR_BUSY = -8,                 // a device context is held or the surface is locked
  ZV_ERR_ALREADY_INITIALISED = -9,  // ZVInit again before ZVEnd
  ZV_ERR_NO_KEY = -10,              // ZVGetColorKey on a surface without a key
  ZV_ERR_NOT_PREPARED = -11,        // an effect blit outside ZVEffectPrepare ... ZVEffectEnd
};

// Modes of ZVInit, ZVCreateWindow and ZVInitWindow.
enum {
  ZV_WINDOWED = 1,
  ZV_FULLSCREEN = 2,
};

// Memory modes of ZVSetMemoryMode.
enum {
  ZV_MEMORY_VIDEO = 0,   // lost with the display
  ZV_MEMORY_SYSTEM = 1,  // kept through a loss of the display
};

#define ZV_ROUTINE(ret, name, params, args) ZV_EXPORT ret name params;
#include "zelv_routines.inc"
#undef ZV_ROUTINE

// For tests only; outside the binding's list.
// Acts as if the display had been lost and regained. Error when not initialised.
ZV_EXPORT int32_t ZVTestForceLoss(void);
// The last presented frame, 0x00RRGGBB rows of `width` pixels; null before
// the first ZVUpdate. Valid until the next present or ZVEnd.
ZV_EXPORT const uint32_t* ZVTestPresentedFrame(int32_t* width, int32_t* height);
// How many frames were presented since ZVInit (ZVUpdate, and palette changes
// that no ZVUpdate came before).
ZV_EXPORT int32_t ZVTestPresentCount(void);
// Non-zero forces the plain pixel loops, 0 allows the faster ones.
ZV_EXPORT int32_t ZVTestSetPlainPixels(int32_t on);
