// libzelv.so, the software 256-colour graphics library: the routines it
// exports and what they mean. Included by every zelv/*.cpp (definitions get
// their C linkage and visibility from here), by the library's tests, and by
// any C or C++ caller that links the library itself. It needs only its two
// neighbours: zelv_types.h and the routine list zelv_routines.inc, installed
// with it as <zelv/...> (pkg-config zelv, or CMake's Zelv::zelv).
//
// Surfaces
//   Surfaces are numbered 0-255. Surface 0 is the 640 x 480 back buffer that
//   ZVInit makes; the others are made by ZVCreateSurface or ZVCreateSprite
//   (1 to 16384 pixels a side, at most 1 GiB of pixels for all surfaces
//   together); surface 0 cannot be re-made or deleted.
//   Pixels are palette indices, one byte each, rows `pitch` bytes apart (the
//   pitch may exceed the width). All surfaces share the one palette in force:
//   256 entries of red, green, blue, flags. ZVGetPixelFormat returns 8, the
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
//   `window`. Mode 2 is full screen: the window covers its screen and shows
//   the 640 x 480 picture scaled by the largest whole factor that fits,
//   centred on black. Mode 1 shows it in a 640 x 480 client area. Window 0
//   gives a headless display: every routine works, and ZVUpdate produces the
//   presented frame without showing it. ZELV_WINDOWED=1 in the environment
//   turns mode 2 into mode 1. ZVEnd frees everything and detaches from the
//   window. Any call before ZVInit or after ZVEnd returns an error.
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
//   `surface`; ZVEffectEnd ends them. Neither builds a colour table.
//   Between the two the effect blits draw on that surface only (another
//   destination is ZV_ERR_BAD_SURFACE); outside, they return
//   ZV_ERR_NOT_PREPARED. A second ZVEffectPrepare before ZVEffectEnd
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
//   256 x 256 table (one for each), built at the first such blit and kept,
//   across ZVEffectEnd and ZVEffectPrepare, for as long as the palette in
//   force is the one it was built from; the next such blit after any change
//   of the palette, by any routine or through ZVGetPalettePtr, builds it
//   again, which costs a millisecond or two.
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
// Results
//   0 or a positive value for success, a negative ZV_ERR_* value for an
//   error, except ZVGetDC (0 on failure) and the pointer routines (null on
//   failure). Every routine runs on the caller's thread; the
//   library is not meant to be called from two threads at once.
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
  ZV_ERR_BAD_FILE = -4,         // a palette file that cannot be read or is not one
  ZV_ERR_BAD_BITMAP = -5,       // not a live bitmap handle, or an unusable format
  ZV_ERR_NO_MEMORY = -6,
  ZV_ERR_DISPLAY = -7,              // the window cannot take a display
  ZV_ERR_BUSY = -8,                 // a device context is held or the surface is locked
  ZV_ERR_ALREADY_INITIALISED = -9,  // ZVInit again before ZVEnd
  ZV_ERR_NO_KEY = -10,              // ZVGetColorKey on a surface without a key
  ZV_ERR_NOT_PREPARED = -11,        // an effect blit outside ZVEffectPrepare ... ZVEffectEnd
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
