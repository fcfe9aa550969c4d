// zelv - a 256-colour software graphics library for C and C++
//
// libzelv draws 8-bit pictures in memory, a byte per pixel, and shows them
// in a window through one palette of 256 colours: rectangle copies with a
// transparent colour, scaling, clip rectangles, palette animation, blends
// and rotation, shapes, and text. It opens the window itself and gives a
// program its keys, its mouse, its time and its pictures from BMP and PNG
// files, and writes them back. Include <zelv/zelv_api.h> and build with
// `pkg-config --cflags --libs zelv`, or CMake's find_package(Zelv) and the
// target Zelv::zelv. Each routine has a page of its own (man 3 ZVBitBlt),
// made, as this one is, from the comments beside its declaration in the
// header.
//
// SURFACES
// A surface is a picture of palette indices, one byte per pixel, named by a
// number from 0 to 255. Surface 0 is the back buffer: 640 x 480 pixels (or
// the picture size of a window made by ZVCreateWindow), made by ZVInit,
// presented by ZVUpdate, never deleted. Surfaces 1 to 255 are yours:
// ZVCreateSurface makes an empty one, ZVCreateSprite one from a bitmap
// (ZVLoadBitmap reads one from a BMP or PNG file), ZVDuplicateSurface a
// copy; each side 1 to ZV_MAX_SIDE (16384) pixels, the limit of the pictures
// ZVLoadBitmap reads too, at most 1 GiB of pixels for all of them together.
// A picture's own palette becomes the palette in force with
// ZVUseBitmapPalette, after which its indices stay as they are;
// ZVSaveSurface writes a surface as BMP or PNG. Making a surface that
// exists replaces it. Rows lie `pitch` bytes apart, and the pitch may exceed the width
// (ZVGetSurfacePtr tells both).
//
// THE PALETTE AND COLOUR VALUES
// All surfaces share the palette in force: 256 entries of red, green, blue
// and flags (ZVPaletteEntry). ZVInit sets the default palette; ZVSetPalette
// loads one from a palette file; ZVSetPaletteEntries changes entries. A
// change shows at once, as on a 256-colour display: what is on the screen
// is shown again through the new colours, without a new frame. Palette
// animation costs no redrawing.
//
// Where a routine takes a colour rather than an index, it is a colour value
// 0x00BBGGRR: red in the low byte, then green, then blue (0x0000FF is red,
// 0xFF00FF magenta); the top byte is ignored. ZV_RGB(r, g, b) makes one.
// The library turns it into the index of the nearest palette entry
// (ZVColorMatch); zelv_colors(3) tells which routines take which.
//
// The default palette (flags 0):
//     0-15     the 16 system colours: black, maroon, green, olive, navy,
//              purple, teal, silver (192), grey (128), red, lime, yellow,
//              blue, fuchsia, aqua, white
//     16-231   a 6 x 6 x 6 colour cube: index 16 + 36 r + 6 g + b, each of
//              r, g, b from 0 to 5 standing for the level 51 times itself
//     232-255  24 greys, level 8 + 10 i for i from 0 to 23 (8 to 238)
//
// COLOUR KEYS
// A surface may have a colour key: one palette index that its copies skip,
// so that a sprite's background lets through what lies under it
// (ZVSetColorKey). ZVBitBlt honours it when its flags are 0; the effect blits
// always do; ZVStretchBlt never does.
//
// CLIPPING
// Each surface has a clip rectangle, the whole surface until ZVSetClipRect
// narrows it: left and top inclusive, right and bottom exclusive. Every blit
// is cut to the destination's clip rectangle and to both surfaces' bounds
// before a pixel moves, so any rectangle is safe to pass; a blit within one
// surface behaves as if the source were copied first. The shapes and text
// are cut to it alike. ZVClear and ZVFillMemory fill the whole surface,
// clip rectangle or not.
//
// SHAPES
// ZVPutPixel and ZVGetPixel set and read one pixel; ZVDrawLine draws a
// line, ZVDrawRect and ZVFillRect a rectangle's outline and the filled
// rectangle, ZVDrawCircle and ZVFillCircle a circle's outline and the
// filled circle, each in one palette index. Any int32_t coordinate and size
// is safe: only the pixels inside the clip rectangle are drawn, and only
// they cost time. The fills write whole rows at once, at about the speed of
// writing the bytes.
//
// WINDOWS, EVENTS AND TIME
// ZVInitWindow(title, mode, width, height) opens a window and starts the
// library in it (ZVCreateWindow and ZVInit, in two steps); ZVEnd closes it.
// The picture is scaled up by a whole factor, in a window and at full
// screen, where it is centred on black. ZVSetWindowScale chooses the
// window's factor (or the largest that fits), ZVSetWindowResizable lets
// the player size and maximise it (the picture then takes the largest
// whole factor of the window, centred on black), and ZVSetFullScreen
// switches between window and full screen while the program runs, as
// Alt+Enter does for the player unless ZVSetAltEnter(0) turns it off.
// ZVInit with window 0 gives a headless library: everything works and
// nothing is shown, for tests and tools. The window's events run in
// ZVUpdate, ZVPollEvent, ZVWaitEvent and ZVDelay: keys come as ZVEvent
// records (ZVEvent(3)) with ZV_KEY_* codes (zelv_keys(3)), the mouse as
// motion, ZV_BUTTON_* buttons and wheel events with the pointer's place in
// pixels of the picture, whatever the window's scale; ZVKeyDown tells whether a key is down,
// ZVGetMouseState where the pointer is and which buttons are down
// (ZVShowCursor hides the pointer), and ZVQuitRequested whether the window's
// Close (or SIGTERM) asked the program to end, so that
//     ZVSetFrameRate(60);
//     while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) {
//       draw();
//       ZVUpdate(0);
//     }
// is a whole main loop: ZVSetFrameRate makes each ZVUpdate wait, sleeping,
// until its sixtieth of a second is due (without it the loop runs as fast
// as the processor can, one core busy). ZVGetTicks counts milliseconds and
// ZVGetTimeNs nanoseconds, both from the library's start; ZVDelay waits.
//
// PRESENTING AND LOST SURFACES
// ZVUpdate converts surface 0 through the palette into the window's
// picture, scaled, and shows it: one pass over the pixels, then the window
// system's copy.
//
// When the window is hidden or minimised and shown again, or the screen
// changes, surfaces made in video memory (ZVSetMemoryMode, the default)
// lose their pixels, as they would on a graphics card; colour keys, clip
// rectangles and the palette stay. Surface 0 is never lost. A program that
// keeps pictures on surfaces 1 to 255 calls ZVRestore once per frame,
// before drawing: it says how many were lost, so that the program draws
// them again (ZVCopyBitmap from the bitmap it kept, as sprites.c does).
// One that makes them after ZVSetMemoryMode(ZV_MEMORY_SYSTEM) (first.c,
// effects.c), draws them anew every frame, or draws on surface 0 only
// (palette.c), never needs ZVRestore; nor does a headless one
// (keyed_sprite.c), whose display is never lost.
//
// EFFECTS
// Between ZVEffectPrepare(surface) and ZVEffectEnd, the effect blits draw on
// that one surface: ZVEffectTableBlt through a table of 256 indices,
// ZVEffectHalfBlt and ZVEffectAddBlt blending each source pixel with the
// one under it (the average and the sum of their colours, taken to the
// nearest palette entry), and ZVEffectRotateBlt turning a rectangle by whole
// degrees. The two blends look their pairs up in a 256 x 256 table made for
// the palette in force: building it costs about 1.5 ms, at the first blend
// of its kind after a palette change.
//
// TEXT
// ZVDrawText draws a line of UTF-8 text in a palette index, in a face and
// size of the program's choosing, on a transparent background; ZVTextWidth
// measures it. The older text routines of <zelv/zgdi.h> (CreateFontA,
// SelectObject, SetTextColor, TextOutA and their kin, in the manner of the
// Windows GDI) draw Shift-JIS text on a device context of a surface that
// ZVGetDC lends; give it back with ZVReleaseDC before presenting. They live
// in libzgdi.so, which a program links apart (see their pages). Neither kind
// smooths the edges: an 8-bit picture has no colours between.
//
// ERRORS
// Routines return 0 or a positive value on success and a negative ZV_ERR_*
// code on failure; ZVGetDC and the routines that return pointers give 0 or
// null instead. ZVErrorString(code) names a code in a few words. A routine
// that fails on a file or on the system's resources also leaves a detail for
// the calling thread, read with ZVGetError: "test.pal: No such file or
// directory". A call before ZVInit or after ZVEnd returns
// ZV_ERR_NOT_INITIALISED.
//
// THREADS
// The library keeps one state for the process and takes no locks. Call it
// from one thread: the one that runs the window's events (the thread that
// created the window), or any one thread when headless. ZVErrorString,
// ZVGetError, ZVClearError and ZVGetVersion may be called from any thread.
//
// VERSIONS
// ZV_VERSION_MAJOR, ZV_VERSION_MINOR and ZV_VERSION_PATCH are the version a
// program was compiled against, ZV_VERSION the same as one number, and
// ZVGetVersion() the running library's. Programs built against 1.x run with
// any later 1.x library (its file is libzelv.so.1).
//
// DESIGN CHOICES AND THEIR COSTS
// - Fixed 8 bits per pixel and one palette. A pixel is a byte, so a copy
//   moves a quarter of the bytes of a 32-bit library and palette animation
//   is free; but a frame holds at most 256 colours at once, pictures are
//   brought to the palette in force when they are loaded (nearest colour),
//   and blending needs tables built per palette.
// - A back buffer of a fixed size (640 x 480, or 64 x 64 to 1920 x 1080 in
//   a window of ZVCreateWindow), scaled up by a whole factor: at full
//   screen the largest that fits. Pixels stay square and sharp, with no
//   filtering cost; the price is a black border where the screen is not a
//   whole multiple (1920 x 1080 shows 640 x 480 as 1280 x 960).
// - Everything in software, on the CPU: the same pixels everywhere, and no
//   graphics driver to go wrong; presenting costs one pass over the pixels
//   (the conversion through the palette, scaled) and the window system's
//   copy of the result, the larger part at full screen.
// - Small numbered surfaces and codes, not objects: the routines take and
//   return 32-bit integers, so they can be bound from other languages by
//   name.
//
// A FIRST PROGRAM
// It opens a window of 640 x 480 and moves a red square with a see-through
// hole across a green background until Esc is pressed or the window is
// closed. Build and run it with
//     cc first.c $(pkg-config --cflags --libs zelv) -o first && ./first
//
// [example: examples/first.c]
//
// Step by step:
// - ZVInitWindow opens the window and starts the library in it; on failure
//   (no display, say) ZVGetError says why, and ZVErrorString would name the
//   code it returned.
// - ZVSetMemoryMode(ZV_MEMORY_SYSTEM) keeps the surfaces made after it
//   through a hidden or minimised window, so the loop needs no ZVRestore.
// - ZVCreateSurface makes surface 1, 32 x 32, and ZVGetSurfacePtr gives its
//   pixels to paint directly, a row every `pitch` bytes; ZVColorMatch finds
//   the palette index nearest to red, the colour value ZV_RGB(255, 0, 0),
//   in the default palette.
// - ZVSetColorKey makes index 0 the sprite's transparent colour: its hole.
// - Each frame, ZVClear fills the back buffer, surface 0, with the index
//   nearest to green; ZVBitBlt with flags 0 copies the sprite onto it,
//   skipping the keyed pixels; ZVUpdate waits until the frame is due at
//   the 60 frames a second that ZVSetFrameRate asked for, presents it and
//   runs the window's events, which ZVQuitRequested and ZVKeyDown then
//   report.
// - ZVEnd frees everything and closes the window.
//
// ENVIRONMENT
// ZELV_DEBUG=1 lets the messages of the window system under the library
// (Qt's warnings, such as "QStandardPaths: XDG_RUNTIME_DIR not set") reach
// stderr. Without it the library prints nothing on stdout or stderr: where
// such a warning explains a failure of the window, ZVGetError gives it
// with the failure's detail.
// ZELV_WINDOWED=1 turns full screen (ZVInit's mode 2) into a window.
// ZELV_CPU=plain, sse2, avx2, avx512 or vbmi caps the level of the pixel
// loops (blits, effect blits, the present's conversion), which is
// otherwise the highest that the CPU runs: plain runs the plain loops, one
// pixel at a time; sse2 the 16-byte vectors of every x86-64; avx2 adds
// AVX2; avx512 AVX-512 BW, VL and F; vbmi AVX-512 VBMI. A level above what
// the CPU has means the best it has; a value that names none is ignored
// (told on standard error under ZELV_DEBUG=1). The pixels are the same at every level.
// ZELV_PLAIN_PIXELS=1 means plain, whatever ZELV_CPU says; for bug
// reports. ZELV_PRESENT_STORES=plain or stream makes the present write the
// image with plain stores, or with streaming stores past the caches;
// otherwise the library times both over the first frames of each picture
// size and scale and keeps the faster (another value is ignored, told on
// standard error under ZELV_DEBUG=1). ZELV_NO_SHM=1 keeps the X11 output off shared
// memory, as with a remote X server.
//
// EXAMPLES
// Installed with the library's development files, in
// share/doc/zelvane/examples with a CMakeLists.txt to build them all:
// first.c (above); sprites.c, keyed sprites from a BMP file bouncing in a
// window; palette.c, a fade and palette animation on a 320 x 240 picture;
// effects.c, rotation, the two blends, a remap table and a line of UTF-8
// text; bricks.c, a small game of paddle and bricks: the shapes, the
// mouse, a paced loop and a window the player sizes or makes full screen;
// picture.c, an indexed PNG drawn with its own palette and a screenshot
// saved on S (ZVSaveSurface); keyed_sprite.c, headless, checking what it
// drew; first.py, sprites.py and bricks.py, the same in Python on the
// module zelv, with python.md, which walks through first.py. The demo
// blitshow(1) is the library's fullest user: a scrolling, clipped tile
// background, 300 keyed sprites, palette animation and text, every frame.
// SPDX-License-Identifier: Zlib
#pragma once

#include <stdint.h>

#include "zelv_types.h"
#include "zelv_version.h"

// Exported from libzelv.so with C linkage. The library's own sources use it
// on their definitions as well.
#ifdef __cplusplus
#define ZV_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define ZV_EXPORT __attribute__((visibility("default")))
#endif

// A version as one number, for comparisons: ZV_VERSION_NUMBER(1, 2, 3) is
// 1002003.
#define ZV_VERSION_NUMBER(major, minor, patch) ((major)*1000000 + (minor)*1000 + (patch))
// The version this program was compiled against, as one number.
#define ZV_VERSION ZV_VERSION_NUMBER(ZV_VERSION_MAJOR, ZV_VERSION_MINOR, ZV_VERSION_PATCH)

// Results. ZVErrorString gives each a text.
enum {
  ZV_OK = 0,
  ZV_ERR_NOT_INITIALISED = -1,      // before ZVInit or after ZVEnd
  ZV_ERR_BAD_SURFACE = -2,          // out of 0-255, not made, or surface 0 where refused
  ZV_ERR_BAD_ARGUMENT = -3,         // bad size, range, mode, key or null pointer
  ZV_ERR_BAD_FILE = -4,             // a palette or picture file that cannot be read or written
  ZV_ERR_BAD_BITMAP = -5,           // not a live bitmap handle, or an unusable format
  ZV_ERR_NO_MEMORY = -6,            // the surfaces' 1 GiB, or the system's memory
  ZV_ERR_DISPLAY = -7,              // the window cannot show the picture
  ZV_ERR_BUSY = -8,                 // a device context is held or the surface is locked
  ZV_ERR_ALREADY_INITIALISED = -9,  // ZVInit again before ZVEnd
  ZV_ERR_NO_KEY = -10,              // ZVGetColorKey on a surface without a key
  ZV_ERR_NOT_PREPARED = -11,        // an effect blit outside ZVEffectPrepare ... ZVEffectEnd
};

// Modes of ZVInit, ZVCreateWindow and ZVInitWindow.
enum {
  ZV_WINDOWED = 1,    // the picture in a client area of its size (or a whole multiple)
  ZV_FULLSCREEN = 2,  // the window covers the screen; the picture scaled by a whole factor
};

// The largest side of a surface, in pixels, and of a picture that
// ZVLoadBitmap reads: one limit for both.
#define ZV_MAX_SIDE 16384

// File formats of ZVSaveSurface.
enum {
  ZV_PICTURE_BMP = 1,  // uncompressed 8-bit BMP with a colour table of 256 entries
  ZV_PICTURE_PNG = 2,  // 8-bit indexed PNG with a palette of 256 entries
};

// Memory modes of ZVSetMemoryMode.
enum {
  ZV_MEMORY_VIDEO = 0,   // lost with the display
  ZV_MEMORY_SYSTEM = 1,  // kept through a loss of the display
};

// Start and end

// Starts the library: surface 0, the default palette, and the window that
// shows them.
//
// Makes surface 0 (every pixel index 0), sets the default palette and the
// matched colour (see ZVColorMatch) to index 0, and the memory mode to
// ZV_MEMORY_VIDEO. `window` is one of:
// - 0: the library starts headless, surface 0 is 640 x 480; every routine
//   works, and ZVUpdate makes the frame without showing it;
// - a window made by ZVCreateWindow: surface 0 takes the size it was made
//   for;
// - a window of the Zelvane platform layer, named by its handle (the demo's):
//   surface 0 is 640 x 480.
// Anything else, such as an X11 window id or another toolkit's window, is
// refused. With a window, `mode` ZV_FULLSCREEN makes it cover its screen and
// shows the picture scaled by the largest whole factor that fits, centred on
// black; ZV_WINDOWED shows it in a client area of its size (in a window of
// ZVCreateWindow, scaled by a whole factor; see there). ZELV_WINDOWED=1 in
// the environment turns ZV_FULLSCREEN into ZV_WINDOWED.
//
// Returns: 0, or ZV_ERR_ALREADY_INITIALISED before ZVEnd of the last
// ZVInit, ZV_ERR_BAD_ARGUMENT for another `mode`, ZV_ERR_DISPLAY when the
// window is not one of the above or cannot show the picture (ZVGetError
// then says why), ZV_ERR_NO_MEMORY.
//
// Thread: the one that created the window; it stays the library's thread
// until ZVEnd.
//
// See also: ZVEnd, ZVUpdate, ZVSetMemoryMode
ZV_EXPORT int32_t ZVInit(int32_t mode, intptr_t window);

// Ends the library: frees every surface and leaves the window.
//
// Takes back every device context still lent out (ZVGetDC) and ends the
// effects. Every pointer the library gave out becomes invalid. The window
// stays open (closing it is the program's), except the one that
// ZVInitWindow made, which closes; the library may be started again.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED.
//
// Thread: the library's.
//
// See also: ZVInit
ZV_EXPORT int32_t ZVEnd(void);

// Surfaces

// Makes a surface of the given size, every pixel index 0.
//
// Makes surface `surface` (1 to 255) `width` x `height` pixels (each 1 to
// 16384), with no colour key and a clip rectangle of the whole surface,
// replacing one of that number. It lives in the memory mode in force (see
// ZVSetMemoryMode).
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE for a number
// outside 1 to 255, ZV_ERR_BAD_ARGUMENT for a size outside 1 to 16384,
// ZV_ERR_BUSY when the surface it would replace is locked or lends a device
// context, ZV_ERR_NO_MEMORY when all surfaces together would pass 1 GiB of
// pixels or the system has no memory for it (a detail for ZVGetError says
// which).
//
// Thread: the library's.
//
// See also: ZVCreateSprite, ZVDuplicateSurface, ZVDeleteSurface, ZVGetSurfacePtr
ZV_EXPORT int32_t ZVCreateSurface(int32_t surface, int32_t width, int32_t height);

// Makes a surface from a bitmap, its colours brought to the palette in force.
//
// Makes surface `surface` as ZVCreateSurface does, `width` x `height`
// pixels, and copies the part of `bitmap` that overlaps it, from the top-left
// corner; the rest is index 0. Each colour of the bitmap (from its colour
// table, or each pixel's colour for 32-bit bitmaps) becomes the nearest
// entry of the palette in force; an indexed bitmap's colour that equals the
// palette entry of the same index keeps its index, so pictures made for
// the palette, or whose palette ZVUseBitmapPalette made the one in force,
// stay as they are. `bitmap` is a bitmap of ZVLoadBitmap or another handle
// of the Zelvane platform layer; every picture ZVLoadBitmap reads can be
// used, whatever its depth: those of 8 bits a pixel or fewer keep their
// colour tables and are matched by index as above, the others are matched
// pixel by pixel. On failure an existing surface of that number stays as
// it was.
//
// Returns: 0, or the results of ZVCreateSurface, or ZV_ERR_BAD_BITMAP when
// `bitmap` is no live bitmap.
//
// Cost: a search of the 256 palette entries for each colour: at most 256
// searches for a bitmap with a colour table, one per distinct colour of
// the others.
//
// Thread: the library's.
//
// See also: ZVCopyBitmap, ZVCreateSurface, ZVSetColorKey
ZV_EXPORT int32_t ZVCreateSprite(int32_t surface, intptr_t bitmap, int32_t width, int32_t height);

// Copies a bitmap into an existing surface, its colours brought to the
// palette in force.
//
// Copies the part of `bitmap` that overlaps surface `surface` (0 to 255),
// from the top-left corner, each colour matched as ZVCreateSprite does; the
// surface's other pixels stay. A fully transparent pixel of a bitmap held as
// colours (a PNG with alpha, say) takes the surface's colour key where it
// has one. Used to draw a lost surface again (see ZVRestore).
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE,
// ZV_ERR_BAD_BITMAP.
//
// Cost: as ZVCreateSprite.
//
// Thread: the library's.
//
// See also: ZVCreateSprite, ZVRestore
ZV_EXPORT int32_t ZVCopyBitmap(int32_t surface, intptr_t bitmap);

// Makes a surface as a copy of another.
//
// Makes surface `dst` (1 to 255, not `src`) anew as a copy of surface `src`:
// size, pixels, colour key and clip rectangle, in the memory mode in force.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE when `src` does
// not exist or `dst` is outside 1 to 255, ZV_ERR_BAD_ARGUMENT when they are
// the same, ZV_ERR_BUSY and ZV_ERR_NO_MEMORY as ZVCreateSurface.
//
// Thread: the library's.
//
// See also: ZVCreateSurface
ZV_EXPORT int32_t ZVDuplicateSurface(int32_t dst, int32_t src);

// Frees a surface.
//
// Frees surface `surface` (1 to 255); its pointers become invalid.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE for surface 0 or
// one that does not exist, ZV_ERR_BUSY when it is locked or lends a device
// context.
//
// Thread: the library's.
//
// See also: ZVCreateSurface
ZV_EXPORT int32_t ZVDeleteSurface(int32_t surface);

// Chooses whether surfaces made from now on lose their pixels with the
// display.
//
// `mode` ZV_MEMORY_VIDEO (in force after ZVInit): surfaces made from now on
// lose their pixels when the display is lost, as in a graphics card's
// memory, and ZVRestore counts them. ZV_MEMORY_SYSTEM: they keep them.
// Surfaces made before keep their mode; surface 0 is never lost.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_ARGUMENT for another
// mode.
//
// Thread: the library's.
//
// See also: ZVGetMemoryMode, ZVRestore
ZV_EXPORT int32_t ZVSetMemoryMode(int32_t mode);

// Tells the memory mode in force.
//
// Returns: ZV_MEMORY_VIDEO or ZV_MEMORY_SYSTEM, or ZV_ERR_NOT_INITIALISED.
//
// Thread: the library's.
//
// See also: ZVSetMemoryMode
ZV_EXPORT int32_t ZVGetMemoryMode(void);

// Tells the bits per pixel of every surface: 8.
//
// Returns: 8, or ZV_ERR_NOT_INITIALISED.
//
// Thread: the library's.
ZV_EXPORT int32_t ZVGetPixelFormat(void);

// Filling

// Fills a whole surface with the palette colour nearest to a colour value.
//
// Fills every pixel of surface `surface`, clip rectangle or not, with the
// index nearest to `rgb` (0x00BBGGRR), found as ZVColorMatch finds it
// (without remembering it). `flag` has no effect.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE.
//
// Thread: the library's.
//
// See also: ZVFillMemory, ZVColorMatch
ZV_EXPORT int32_t ZVClear(int32_t surface, int32_t rgb, int32_t flag);

// Fills a whole surface with a palette index.
//
// Fills every pixel of surface `surface`, clip rectangle or not, with
// `index` (0 to 255).
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE,
// ZV_ERR_BAD_ARGUMENT for an index outside 0 to 255.
//
// Thread: the library's.
//
// See also: ZVClear
ZV_EXPORT int32_t ZVFillMemory(int32_t surface, int32_t index);

// Shapes

// Sets one pixel to a palette index.
//
// Sets pixel (`x`, `y`) of surface `surface` to `index` (0 to 255), when it
// lies inside the surface's clip rectangle; elsewhere nothing is drawn.
//
// Returns: 0 (also when the pixel is clipped away), or
// ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for an
// `index` outside 0 to 255 (ZVGetError then names it).
//
// Cost: a call per pixel; ZVGetSurfacePtr writes many pixels faster.
//
// Thread: the library's.
//
// See also: ZVGetPixel, ZVFillRect, ZVGetSurfacePtr
ZV_EXPORT int32_t ZVPutPixel(int32_t surface, int32_t x, int32_t y, int32_t index);

// Tells the palette index of one pixel.
//
// Reads pixel (`x`, `y`) of surface `surface`, anywhere in the surface:
// the clip rectangle limits drawing, not reading.
//
// Returns: the index, 0 to 255, or ZV_ERR_NOT_INITIALISED,
// ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for a pixel outside the surface
// (ZVGetError then says which).
//
// Thread: the library's.
//
// See also: ZVPutPixel, ZVGetSurfacePtr
ZV_EXPORT int32_t ZVGetPixel(int32_t surface, int32_t x, int32_t y);

// Draws a line one pixel wide in a palette index, both ends included.
//
// Draws the line from (`x1`, `y1`) to (`x2`, `y2`) on surface `surface` in
// `index` (0 to 255), as Bresenham's algorithm draws it: one pixel for each
// column (or each row, where the line is steeper than 45 degrees), the one
// nearest the ideal line, a tie going to the pixel nearer the start. Equal
// ends draw one pixel. Clipped to the clip rectangle; the pixels that show
// are those of the whole line, however far off the surface its ends lie
// (any int32_t coordinates), and only they cost time.
//
// Returns: 0 (also when the line is clipped away), or
// ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for an
// `index` outside 0 to 255 (ZVGetError then names it).
//
// Thread: the library's.
//
// See also: ZVDrawRect, ZVPutPixel
ZV_EXPORT int32_t ZVDrawLine(int32_t surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t index);

// Draws the outline of a rectangle in a palette index.
//
// Draws the border, one pixel wide, of the `w` x `h` rectangle whose
// top-left pixel is (`x`, `y`) on surface `surface` in `index` (0 to 255):
// the pixels of ZVFillRect's rectangle that lie on its first or last row or
// column. A width or height of 1 draws a line, 0 nothing. Clipped to the
// clip rectangle.
//
// Returns: 0 (also when nothing shows), or ZV_ERR_NOT_INITIALISED,
// ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for a negative size or an `index`
// outside 0 to 255 (ZVGetError then says which).
//
// Thread: the library's.
//
// See also: ZVFillRect, ZVDrawLine
ZV_EXPORT int32_t ZVDrawRect(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h,
                             int32_t index);

// Fills a rectangle with a palette index.
//
// Fills the `w` x `h` rectangle whose top-left pixel is (`x`, `y`) on
// surface `surface` with `index` (0 to 255), cut to the clip rectangle; a
// zero size fills nothing. Any int32_t position and size is safe.
//
// Returns: 0 (also when nothing shows), or ZV_ERR_NOT_INITIALISED,
// ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for a negative size or an `index`
// outside 0 to 255 (ZVGetError then says which).
//
// Cost: a memset per row, about that of writing the bytes.
//
// Thread: the library's.
//
// See also: ZVDrawRect, ZVFillMemory, ZVFillCircle
ZV_EXPORT int32_t ZVFillRect(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h,
                             int32_t index);

// Draws the outline of a circle in a palette index.
//
// Draws the circle of radius `radius` about the pixel (`x`, `y`) on surface
// `surface` in `index` (0 to 255), one pixel wide and without gaps, as the
// midpoint algorithm draws it: 2 `radius` + 1 pixels across, radius 0 a
// single pixel. Clipped to the clip rectangle; only the rows that show cost
// time, whatever the radius.
//
// Returns: 0 (also when nothing shows), or ZV_ERR_NOT_INITIALISED,
// ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for a negative `radius` or an
// `index` outside 0 to 255 (ZVGetError then says which).
//
// Thread: the library's.
//
// See also: ZVFillCircle, ZVDrawRect
ZV_EXPORT int32_t ZVDrawCircle(int32_t surface, int32_t x, int32_t y, int32_t radius,
                               int32_t index);

// Fills a circle with a palette index.
//
// Fills the circle that ZVDrawCircle outlines with the same `surface`, `x`,
// `y` and `radius`, outline included, with `index` (0 to 255): each row
// from the outline's leftmost pixel to its rightmost. Clipped to the clip
// rectangle.
//
// Returns: as ZVDrawCircle.
//
// Cost: a memset per row.
//
// Thread: the library's.
//
// See also: ZVDrawCircle, ZVFillRect
ZV_EXPORT int32_t ZVFillCircle(int32_t surface, int32_t x, int32_t y, int32_t radius,
                               int32_t index);

// The palette

// Loads the palette in force from a palette file.
//
// `path` (UTF-8; relative to the current folder) names an ordinary file (a
// FIFO or device is refused at once, without waiting) that starts with
// "BM", has 8 bits per pixel (bytes 28-29) and at least 1078 bytes: its 256
// colour entries at bytes 54 to 1077 (blue, green, red, reserved) become the
// palette, flags 0, whatever the header's colour count or size say. A
// palette file made by swatchgen(1) is one; so is most any 8-bit BMP. The
// change shows at once (see ZVSetPaletteEntries).
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_ARGUMENT for a null
// `path`, ZV_ERR_BAD_FILE when the file cannot be read or is not a palette
// file, leaving the palette as it was; ZVGetError then says why:
// "test.pal: No such file or directory", "test.pal: not a BMP file".
//
// Thread: the library's.
//
// See also: ZVSetPaletteEntries, ZVGetError
ZV_EXPORT int32_t ZVSetPalette(const char* path);

// Copies entries of the palette in force out.
//
// Copies `count` entries from index `first` into `entries`.
//
// Returns: `count`, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_ARGUMENT for a
// null `entries` or a range outside 0 to 255.
//
// Thread: the library's.
//
// See also: ZVSetPaletteEntries, ZVGetPalettePtr
ZV_EXPORT int32_t ZVGetPaletteEntries(ZVPaletteEntry* entries, int32_t first, int32_t count);

// Changes entries of the palette in force; the change shows at once.
//
// Copies `count` entries from `entries` into the palette from index `first`
// (flags included). As on a 256-colour display the change shows at once:
// the last frame is shown again through the new entries when the window
// system next runs its events, unless a ZVUpdate comes first and shows
// them with its own frame.
//
// Returns: `count`, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_ARGUMENT for a
// null `entries` or a range outside 0 to 255.
//
// Cost: small; showing the change costs a present, which a ZVUpdate in the
// same frame saves. The blends' tables are built again afterwards (see
// ZVEffectHalfBlt).
//
// Thread: the library's.
//
// See also: ZVGetPaletteEntries, ZVSetPalette, ZVGetPalettePtr
ZV_EXPORT int32_t ZVSetPaletteEntries(const ZVPaletteEntry* entries, int32_t first, int32_t count);

// Gives the 256 entries of the palette in force, for reading and writing.
//
// Writes through the pointer show at the next ZVUpdate. The pointer stays
// valid until ZVEnd.
//
// Returns: the entries, or null before ZVInit.
//
// Thread: the library's.
//
// See also: ZVGetPaletteEntries, ZVSetPaletteEntries
ZV_EXPORT ZVPaletteEntry* ZVGetPalettePtr(void);

// Finds the palette index nearest to a colour value and remembers it.
//
// Returns the index of the palette entry nearest to `rgb` (0x00BBGGRR): the
// least squared distance over red, green and blue, the lowest index on a
// tie. It becomes the matched colour, which ZVSetColorKey takes as key -1.
//
// Returns: the index, 0 to 255, or ZV_ERR_NOT_INITIALISED.
//
// Thread: the library's.
//
// See also: ZVSetColorKey, ZVClear
ZV_EXPORT int32_t ZVColorMatch(int32_t rgb);

// Colour keys

// Gives a surface a colour key: the index its keyed copies skip.
//
// Sets the key of surface `surface`: `key` 0 to 255 is that index; -1 is the matched colour of the
// last ZVColorMatch (index 0 before one), taken at the time of the call. A surface has no key until
// one is set.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE,
// ZV_ERR_BAD_ARGUMENT for a key outside -1 to 255 (a colour value such as
// 0xFF00FF, say), with a detail for ZVGetError.
//
// Thread: the library's.
//
// See also: ZVGetColorKey, ZVColorMatch, ZVBitBlt
ZV_EXPORT int32_t ZVSetColorKey(int32_t surface, int32_t key);

// Tells a surface's colour key.
//
// Returns: the key index of surface `surface`, 0 to 255 (a key set as -1
// reads back as the index it stood for), or ZV_ERR_NO_KEY when it has none,
// ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE.
//
// Thread: the library's.
//
// See also: ZVSetColorKey
ZV_EXPORT int32_t ZVGetColorKey(int32_t surface);

// Clip rectangles

// Narrows the blits onto a surface to a rectangle.
//
// Sets the clip rectangle of surface `surface`: `left` and `top` inclusive,
// `right` and `bottom` exclusive, cut to the surface. An empty one lets
// nothing through. Later blits onto the surface stay inside it; ZVClear and
// ZVFillMemory do not look at it.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE.
//
// Thread: the library's.
//
// See also: ZVResetClipRect, ZVCopyClipRect, ZVBitBlt
ZV_EXPORT int32_t ZVSetClipRect(int32_t surface, int32_t left, int32_t top, int32_t right,
                                int32_t bottom);

// Makes a surface's clip rectangle the whole surface again.
//
// Returns: 0 for surface `surface`, or ZV_ERR_NOT_INITIALISED,
// ZV_ERR_BAD_SURFACE.
//
// Thread: the library's.
//
// See also: ZVSetClipRect
ZV_EXPORT int32_t ZVResetClipRect(int32_t surface);

// Gives one surface the clip rectangle of another.
//
// Gives surface `dst` the clip rectangle of surface `src`, as ZVSetClipRect
// would with its four sides (so it is cut to `dst`).
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE.
//
// Thread: the library's.
//
// See also: ZVSetClipRect
ZV_EXPORT int32_t ZVCopyClipRect(int32_t dst, int32_t src);

// Blits

// Copies a rectangle of one surface onto another, skipping keyed pixels or
// not.
//
// Copies the `w` x `h` rectangle at (`sx`, `sy`) of surface `src` to
// (`x`, `y`) of surface `dst`, cut to the destination's clip rectangle and
// both surfaces' bounds. `flags` 0 skips the pixels of the source's colour
// key, if it has one; any other value copies every pixel. Source and
// destination may be the same surface, and may overlap.
//
// Returns: 0 (also when nothing is left to copy), or
// ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for a
// negative size, ZV_ERR_NO_MEMORY (a copy within one surface).
//
// Cost: about that of copying the rows with memcpy; the inner loops use
// the widest vector registers the CPU has (ZELV_CPU in zelv(3) caps them).
//
// Thread: the library's.
//
// See also: ZVStretchBlt, ZVSetColorKey, ZVSetClipRect
ZV_EXPORT int32_t ZVBitBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t src,
                           int32_t sx, int32_t sy, int32_t flags);

// Copies a rectangle onto another of any size, scaled by nearest neighbour.
//
// Scales the `sw` x `sh` rectangle at (`sx`, `sy`) of surface `src` onto the
// `w` x `h` rectangle at (`x`, `y`) of surface `dst`: destination pixel i
// takes source pixel floor((2i + 1) sw / 2w), and likewise for rows. Every
// pixel is copied, keyed or not; the result is cut to the destination's
// clip rectangle. `flag` (wait for completion) has no effect. A zero size
// draws nothing.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE,
// ZV_ERR_BAD_ARGUMENT for a negative size, ZV_ERR_NO_MEMORY (a copy within
// one surface).
//
// Thread: the library's.
//
// See also: ZVBitBlt
ZV_EXPORT int32_t ZVStretchBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t src,
                               int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t flag);

// Effects

// Starts the effect blits on one surface.
//
// From now until ZVEffectEnd the effect blits draw on surface `surface`
// only.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE, ZV_ERR_BUSY
// when effects are already started.
//
// Cost: small: it builds no table; the blends build theirs when they need
// one (see ZVEffectHalfBlt).
//
// Thread: the library's.
//
// See also: ZVEffectEnd, ZVEffectHalfBlt, ZVEffectTableBlt, ZVEffectRotateBlt
ZV_EXPORT int32_t ZVEffectPrepare(int32_t surface);

// Ends the effect blits.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_ARGUMENT without a
// ZVEffectPrepare.
//
// Thread: the library's.
//
// See also: ZVEffectPrepare
ZV_EXPORT int32_t ZVEffectEnd(void);

// Copies a rectangle through a table of 256 indices.
//
// Copies as ZVBitBlt does with flags 0 (keyed pixels skipped, clipped
// alike), each source index i written as `table`[i]: a colour remap, such as
// a darker or a tinted copy. Source `src` and destination `dst` rectangles
// (`x`, `y`, `w`, `h`, `sx`, `sy`) as in ZVBitBlt; within one surface it
// reads the old pixels.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_NOT_PREPARED outside
// ZVEffectPrepare ... ZVEffectEnd, ZV_ERR_BAD_SURFACE for a missing surface
// or a destination other than the prepared one, ZV_ERR_BAD_ARGUMENT for a
// negative size or a null `table`, ZV_ERR_NO_MEMORY.
//
// Thread: the library's.
//
// See also: ZVEffectPrepare, ZVBitBlt
ZV_EXPORT int32_t ZVEffectTableBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t src, int32_t sx, int32_t sy, const uint8_t* table);

// Blends a rectangle half and half with what lies under it.
//
// Copies as ZVBitBlt does with flags 0 (`dst`, `x`, `y`, `w`, `h`, `src`,
// `sx`, `sy` alike; keyed pixels skipped), writing for source index s over
// destination index d the palette entry nearest to the average of their
// colours (each of red, green and blue the two values' sum halved, rounded
// down). Within one surface it reads the old pixels.
//
// Returns: 0, or the results of ZVEffectTableBlt but for the table.
//
// Cost: each pair is looked up in a 256 x 256 table made for the palette in
// force; it is built at the first blend of this kind after a palette change
// (by any routine, or a write through ZVGetPalettePtr), about 1.5 ms, and
// kept across ZVEffectEnd and ZVEffectPrepare while the palette stays. A
// blit with its table current costs a look-up per pixel.
//
// Thread: the library's.
//
// See also: ZVEffectAddBlt, ZVEffectPrepare
ZV_EXPORT int32_t ZVEffectHalfBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h,
                                  int32_t src, int32_t sx, int32_t sy);

// Blends a rectangle additively with what lies under it.
//
// As ZVEffectHalfBlt (`dst`, `x`, `y`, `w`, `h`, `src`, `sx`, `sy` alike),
// with the sum of the two colours, each channel at most 255: lights, fire,
// glows.
//
// Returns: 0, or the results of ZVEffectTableBlt but for the table.
//
// Cost: as ZVEffectHalfBlt, with a table of its own.
//
// Thread: the library's.
//
// See also: ZVEffectHalfBlt, ZVEffectPrepare
ZV_EXPORT int32_t ZVEffectAddBlt(int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h,
                                 int32_t src, int32_t sx, int32_t sy);

// Draws a rectangle turned by whole degrees about its centre.
//
// Turns the `w` x `h` rectangle at (`sx`, `sy`) of surface `src` by `angle`
// degrees clockwise (as seen, y down) about its centre and draws it centred
// on the centre of the rectangle (`x`, `y`, `w`, `h`) of surface `dst`;
// corners may reach beyond that rectangle. A destination pixel whose centre,
// turned back, falls inside the source rectangle and surface takes the
// source pixel it falls in (nearest sampling), keyed pixels skipped; the
// result is clipped as ZVBitBlt is. Sines and cosines are taken in steps of
// 1/65536, so quarter turns are exact. A zero size draws nothing.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_NOT_PREPARED,
// ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for a negative size,
// ZV_ERR_NO_MEMORY.
//
// Thread: the library's.
//
// See also: ZVEffectPrepare, ZVStretchBlt
ZV_EXPORT int32_t ZVEffectRotateBlt(int32_t dst, int32_t x, int32_t y, int32_t src, int32_t sx,
                                    int32_t sy, int32_t w, int32_t h, int32_t angle);

// Presenting

// Shows surface 0 in the window, through the palette in force.
//
// Converts surface 0 through the palette into the window's picture,
// scaled to the window (see ZVInit), and shows it; the library keeps the
// frame, so a palette change or a repaint shows it again without a new
// one. Headless, it makes the frame without showing it. `flag` has no
// effect. When the window was closed the frame is still made. With a frame
// rate set (ZVSetFrameRate) it first waits, running the window's events,
// until the frame is due, so that frames reach the screen evenly spaced.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_DISPLAY when the window can
// no longer show it (the window was closed), ZV_ERR_NO_MEMORY.
//
// Cost: one pass over the pixels of surface 0 (307,200 at 640 x 480),
// writing the scaled picture, then the window system's copy of the scaled
// picture at 4 bytes a pixel, the larger part (at full screen on a
// 1920 x 1080 screen, 640 x 480 shows as 1280 x 960). The picture is
// written with plain or with streaming stores, whichever the first frames
// of its size showed faster on the machine (ZELV_PRESENT_STORES in
// zelv(3)).
//
// Thread: the library's.
//
// See also: ZVRestore, ZVSetShowWindow, ZVSetPaletteEntries, ZVSetFrameRate
ZV_EXPORT int32_t ZVUpdate(int32_t flag);

// Tells how many surfaces lost their pixels since the last call.
//
// When the display is lost and regained (the window hidden or minimised and
// shown again, the screen changed), every surface made in ZV_MEMORY_VIDEO,
// all but surface 0, is cleared to index 0. ZVRestore then returns how many
// were lost, each once however often (one made again since does not count),
// and 0 until the next loss; draw them again (ZVCopyBitmap). Keys, clip
// rectangles and the palette stay. Call it once per frame, before drawing,
// when surfaces made in ZV_MEMORY_VIDEO hold pictures drawn once; a
// program whose surfaces are made in ZV_MEMORY_SYSTEM, are drawn anew each
// frame, or that draws on surface 0 only, has nothing to restore and need
// not call it (see zelv(3), PRESENTING AND LOST SURFACES).
//
// Returns: the number of surfaces lost, 0 or more, or
// ZV_ERR_NOT_INITIALISED.
//
// Thread: the library's.
//
// See also: ZVSetMemoryMode, ZVCopyBitmap
ZV_EXPORT int32_t ZVRestore(void);

// Keeps the frames off the window, or shows them again.
//
// `show` 0: ZVUpdate and palette changes still make the frame, and the
// window keeps what it showed last. Non-zero (as after ZVInit): shows the
// last frame at once, and every later one.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_DISPLAY when the last frame
// cannot be shown.
//
// Thread: the library's.
//
// See also: ZVUpdate
ZV_EXPORT int32_t ZVSetShowWindow(int32_t show);

// Text and direct access

// Lends a device context that draws on a surface, for the text routines.
//
// The device context draws on surface `surface` with the text routines of
// <zelv/zgdi.h> (CreateFontA, SelectObject, SetTextColor, TextOutA ...),
// in the palette colours nearest to the colours asked for. One at a time per
// surface; while it is lent, the surface cannot be made again or deleted.
// Give it back with ZVReleaseDC before ZVUpdate.
//
// Returns: the device context, or 0 before ZVInit, for a missing surface,
// or when the surface lends one already.
//
// Thread: the library's.
//
// See also: ZVReleaseDC, TextOutA, CreateFontA
ZV_EXPORT intptr_t ZVGetDC(int32_t surface);

// Takes back a device context lent by ZVGetDC.
//
// Returns: 0 for the context `dc` of surface `surface`, or
// ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT when `dc`
// is not the one the surface lends.
//
// Thread: the library's.
//
// See also: ZVGetDC
ZV_EXPORT int32_t ZVReleaseDC(int32_t surface, intptr_t dc);

// Pins a surface, so that its pixel pointer stays valid.
//
// Surface `surface` cannot be made again or deleted until ZVUnlock.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE, ZV_ERR_BUSY
// when it is locked already.
//
// Thread: the library's.
//
// See also: ZVUnlock, ZVGetSurfacePtr
ZV_EXPORT int32_t ZVLock(int32_t surface);

// Unpins a surface pinned by ZVLock.
//
// Returns: 0 for surface `surface`, or ZV_ERR_NOT_INITIALISED,
// ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT when it is not locked.
//
// Thread: the library's.
//
// See also: ZVLock
ZV_EXPORT int32_t ZVUnlock(int32_t surface);

// Gives a surface's pixels and their layout.
//
// Fills whichever of `width`, `height` and `pitch` (the bytes from one row
// to the next) is not null, for surface `surface`. Pixel (x, y) is the byte
// at y * pitch + x. The pointer stays valid until the surface is made again
// or deleted, or ZVEnd; ZVLock keeps it so.
//
// Returns: the first pixel, or null before ZVInit or for a missing surface.
//
// Thread: the library's.
//
// See also: ZVLock, ZVCreateSurface
ZV_EXPORT uint8_t* ZVGetSurfacePtr(int32_t surface, int32_t* width, int32_t* height,
                                   int32_t* pitch);

// Gives the system's drawing object behind the library: none.
//
// No system drawing object stands behind this library, so there is none to
// hand out.
//
// Returns: 0.
//
// Thread: any.
ZV_EXPORT intptr_t ZVGetDDPtr(void);

// Display modes

// Lists the screen's display modes in a list box, one line each.
//
// Adds one line per display mode that the display server reports for the
// screen of `window` to the list box `listbox` (both handles of the Zelvane
// platform layer), largest first, such as "1024 x 768  24 bit  60 Hz" (the
// rate left out where it is unknown). It needs no ZVInit and keeps nothing.
// A line the list box refuses midway ends the list.
//
// Returns: the number of lines added, or ZV_ERR_BAD_ARGUMENT when the list
// box refuses the first line.
//
// Thread: the one that runs the window's events.
ZV_EXPORT int32_t ZVEnumDisplayMode(intptr_t window, intptr_t listbox);

// Windows

// Opens a window for the library, as a program of one's own needs one.
//
// Opens and shows a window titled `title` (UTF-8; null for none) for a
// picture of `width` x `height` pixels: 0 x 0 for 640 x 480, else 64 to 1920
// wide and 64 to 1080 high. Hand it to ZVInit, which makes surface 0 of that
// size. `mode` ZV_WINDOWED gives a window whose size follows the picture:
// scaled by the largest whole factor that keeps it within three quarters of
// the screen's free area, but at least as far as 640 wide or 480 high where
// that fits on the screen (a 320 x 240 picture shows at 640 x 480 or more),
// unless ZVSetWindowScale chose another factor; ZVSetWindowResizable lets
// the player size it. ZV_FULLSCREEN covers the screen (ZELV_WINDOWED=1 in
// the environment makes it windowed); ZVSetFullScreen and Alt+Enter switch
// while it shows. It starts the window system when nothing has, keeping
// the window system's messages off stderr (see ZVGetError; ZELV_DEBUG=1
// lets them through); its events run in ZVPollEvent, ZVWaitEvent, ZVDelay
// and ZVUpdate. The window's Close command and SIGTERM or SIGINT do not
// close it: they ask (ZV_EVENT_QUIT).
//
// Returns: the window's handle (positive), or ZV_ERR_BAD_ARGUMENT for
// another `mode` or size, ZV_ERR_DISPLAY when there is no display to open
// it on (DISPLAY and WAYLAND_DISPLAY unset, or the X server does not
// answer; QT_QPA_PLATFORM=offscreen asks for an invisible one and gets it).
// ZVGetError then says why.
//
// Thread: the program's main thread, which stays the library's.
//
// See also: ZVInitWindow, ZVDestroyWindow, ZVInit, ZVSetWindowScale, ZVSetFullScreen
ZV_EXPORT intptr_t ZVCreateWindow(const char* title, int32_t mode, int32_t width, int32_t height);

// Closes a window that ZVCreateWindow made.
//
// A library still showing in `window` keeps running, and its ZVUpdate
// returns ZV_ERR_DISPLAY.
//
// Returns: 0, or ZV_ERR_BAD_ARGUMENT when `window` is not an open window of
// ZVCreateWindow, ZV_ERR_BUSY for the one of ZVInitWindow (ZVEnd closes it).
//
// Thread: the library's.
//
// See also: ZVCreateWindow
ZV_EXPORT int32_t ZVDestroyWindow(intptr_t window);

// Opens a window and starts the library in it: ZVCreateWindow and ZVInit in
// one call.
//
// Takes `title`, `mode`, `width` and `height` as ZVCreateWindow does; ZVEnd
// closes the window. On failure no window stays open.
//
// Returns: 0, or an error of ZVCreateWindow or ZVInit (ZVGetError says
// why).
//
// Thread: the program's main thread, which stays the library's.
//
// Example:
//     if (ZVInitWindow("Game", ZV_WINDOWED, 320, 240) < 0) {
//       fprintf(stderr, "game: %s\n", ZVGetError());
//       return 1;
//     }
//
// See also: ZVCreateWindow, ZVEnd
ZV_EXPORT int32_t ZVInitWindow(const char* title, int32_t mode, int32_t width, int32_t height);

// Chooses the whole factor by which windows of ZVCreateWindow show their
// picture.
//
// `scale` 1 to 64 asks for that factor, 0 for the largest whole factor
// whose window fits the screen's free area (the window manager's frame
// counted once the window has one), and -1 for the library's choice at
// start (the largest within three quarters of the free area, but at least
// as far as 640 wide or 480 high). A factor larger than fits becomes the
// largest that fits. The choice holds for the windows open now, which take
// it at once, and for those made later: called before ZVInitWindow, the
// window opens at that size. Full screen does not change: the choice
// shows when the window is back. On a screen that the desktop scales the
// factor counts the desktop's (logical) pixels, as the window's size does.
//
// Returns: 0, or ZV_ERR_BAD_ARGUMENT for a `scale` outside -1 to 64.
//
// Thread: the library's (the program's main thread).
//
// Example:
//     ZVSetWindowScale(2);  // a 320 x 240 game in a 640 x 480 window
//     ZVInitWindow("Game", ZV_WINDOWED, 320, 240);
//
// See also: ZVSetWindowResizable, ZVSetFullScreen, ZVCreateWindow
ZV_EXPORT int32_t ZVSetWindowScale(int32_t scale);

// Lets the player size and maximise the windows of ZVCreateWindow, or
// fixes their size again.
//
// `on` 1 makes the windows resizable, down to the picture's own size: the
// picture then takes the largest whole factor of the window that fits,
// centred on black (as at full screen), and the mouse's places follow it.
// `on` 0 gives the windows their fixed size again, the picture at the
// factor of ZVSetWindowScale. The choice holds for the windows open now
// and for those made later. The program's surface 0 keeps its size either
// way: only the picture's scale changes.
//
// Returns: 0, or ZV_ERR_BAD_ARGUMENT for an `on` other than 0 and 1.
//
// Thread: the library's (the program's main thread).
//
// See also: ZVSetWindowScale, ZVSetFullScreen
ZV_EXPORT int32_t ZVSetWindowResizable(int32_t on);

// Switches the library's window between full screen and a window while the
// program runs.
//
// `on` 1 makes the window of ZVCreateWindow that the library shows in
// cover its screen, the picture at the largest whole factor that fits,
// centred on black; `on` 0 brings it back as a window of the factor of
// ZVSetWindowScale, where it was. Surfaces keep their pixels: nothing is
// lost. The players' own way is Alt+Enter (see ZVSetAltEnter).
// ZELV_WINDOWED=1 in the environment does not stop it: that setting
// only opens full-screen windows as windows.
//
// Returns: 0, or ZV_ERR_BAD_ARGUMENT for an `on` other than 0 and 1,
// ZV_ERR_NOT_INITIALISED, ZV_ERR_DISPLAY when the library is headless or
// shows in a window that ZVCreateWindow did not make, or the window was
// closed.
//
// Thread: the library's.
//
// See also: ZVIsFullScreen, ZVSetAltEnter, ZVSetWindowScale
ZV_EXPORT int32_t ZVSetFullScreen(int32_t on);

// Tells whether the library's window is full screen.
//
// Follows ZVInit's mode, ZVSetFullScreen and the player's Alt+Enter.
//
// Returns: 1 while the window of ZVCreateWindow that the library shows in
// covers its screen, else 0 (also headless); ZV_ERR_NOT_INITIALISED.
//
// Thread: the library's.
//
// See also: ZVSetFullScreen
ZV_EXPORT int32_t ZVIsFullScreen(void);

// Lets Alt+Enter switch the windows of ZVCreateWindow between window and
// full screen, or stops it.
//
// On at start (`on` 1): Alt+Enter in such a window switches it as
// ZVSetFullScreen does, and the Enter key of that press is not told to the
// program (Alt is). `on` 0 leaves Alt+Enter to the program as plain keys,
// for a program that uses them itself or must not leave its mode.
//
// Returns: 0, or ZV_ERR_BAD_ARGUMENT for an `on` other than 0 and 1.
//
// Thread: the library's (the program's main thread).
//
// See also: ZVSetFullScreen
ZV_EXPORT int32_t ZVSetAltEnter(int32_t on);

// Events

// Takes the oldest event of the windows of ZVCreateWindow, without waiting.
//
// First runs the window system's pending events. The windows queue key
// presses and releases (ZV_EVENT_KEY_DOWN, ZV_EVENT_KEY_UP with a ZV_KEY_*
// code and ZV_MOD_* bits; keys without a code are not told; a held key
// repeats as key-down events with repeat 1 and no key-up between, unless a
// busy window system tells a repeat as a release and a press), the Close
// command, SIGTERM and SIGINT (ZV_EVENT_QUIT), focus (ZV_EVENT_FOCUS_GAINED,
// ZV_EVENT_FOCUS_LOST; on losing it every key still down goes up with its
// event), and the window hidden or minimised and shown again
// (ZV_EVENT_DISPLAY_LOST, ZV_EVENT_DISPLAY_RESTORED; see ZVRestore), and
// the mouse: the pointer moving over the window to another pixel of the
// picture (ZV_EVENT_MOUSE_MOTION; a motion event still waiting when the
// pointer moves again takes its new place instead of a second one), the
// left, right and middle buttons going down and up (ZV_EVENT_BUTTON_DOWN,
// ZV_EVENT_BUTTON_UP with a ZV_BUTTON_* in the field button) and the wheel
// (ZV_EVENT_WHEEL, whole notches in the field wheel), each with the
// pointer's place in pixels of the picture in the fields x and y and the
// ZV_MOD_* bits held (see ZVGetMouseState for the place). One queue serves
// every such window and keeps up to 1024 events, dropping newer ones while
// full. A null `event` only asks.
//
// Returns: 1 when an event was taken into `event` (or, with a null `event`,
// one waits), 0 when none waits.
//
// Thread: the library's.
//
// See also: ZVWaitEvent, ZVKeyDown, ZVQuitRequested
ZV_EXPORT int32_t ZVPollEvent(ZVEvent* event);

// Waits for an event of the windows of ZVCreateWindow and takes it.
//
// Runs the window system's events until one is queued or `timeout_ms`
// milliseconds have passed (-1: as long as it takes), then takes it into
// `event` as ZVPollEvent does.
//
// Returns: 1 when an event was taken, 0 when the time passed,
// ZV_ERR_BAD_ARGUMENT for a timeout below -1, ZV_ERR_DISPLAY when no window
// of ZVCreateWindow is open and none waits.
//
// Thread: the library's.
//
// See also: ZVPollEvent
ZV_EXPORT int32_t ZVWaitEvent(ZVEvent* event, int32_t timeout_ms);

// Tells whether a key is down, as a frame loop asks it.
//
// `key` is a ZV_KEY_* code (0 to 255). A key pressed and let go again before
// ZVKeyDown asked for it counts once, so a quick tap between two frames is
// not lost. The state follows the events that ZVUpdate, ZVPollEvent,
// ZVWaitEvent and ZVDelay run.
//
// Returns: 1 while the key is down in a window of ZVCreateWindow (or once
// after such a tap), else 0; ZV_ERR_BAD_ARGUMENT for a `key` outside 0-255.
//
// Thread: the library's.
//
// Example:
//     ZVSetFrameRate(60);
//     while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) {
//       draw();
//       ZVUpdate(0);
//     }
//
// See also: ZVQuitRequested, ZVPollEvent, ZVGetMouseState
ZV_EXPORT int32_t ZVKeyDown(int32_t key);

// Tells where the pointer is and which mouse buttons are down, as a frame
// loop asks it.
//
// Puts the pointer's last place over a window of ZVCreateWindow into `x`
// and `y` (either may be null), in pixels of the picture, surface 0:
// through the window's whole factor and its black border, and on a screen
// that the desktop scales through the screen's own pixels, so that the
// pixel under the pointer is (x, y) at any size of the window. Over the
// border the place lies outside the picture, 0 to width - 1 and 0 to
// height - 1, and is not clamped: a program clamps it where it wants to,
// and knows when the pointer left the picture. While a button is held the
// place follows the pointer outside the window too. Before the pointer
// first came over the window the place is (-1, -1). A button pressed and
// let go again since the last call counts once, as ZVKeyDown counts a tap.
// The state follows the events that ZVUpdate, ZVPollEvent, ZVWaitEvent and
// ZVDelay run.
//
// Returns: the ZV_BUTTON_* bits of the buttons down (or clicked since the
// last call), 0 for none.
//
// Thread: the library's.
//
// Example:
//     int32_t x, y;
//     if (ZVGetMouseState(&x, &y) & ZV_BUTTON_LEFT) paint(x, y);
//
// See also: ZVKeyDown, ZVPollEvent, ZVShowCursor
ZV_EXPORT int32_t ZVGetMouseState(int32_t* x, int32_t* y);

// Shows or hides the pointer over the windows of ZVCreateWindow.
//
// `show` 0 hides the pointer while it is over such a window (its events
// still come), 1 shows it again; the choice holds for windows made later
// too. A game that draws its own pointer hides the system's.
//
// Returns: 0, or ZV_ERR_BAD_ARGUMENT for a `show` other than 0 and 1.
//
// Thread: the library's.
//
// See also: ZVGetMouseState
ZV_EXPORT int32_t ZVShowCursor(int32_t show);

// Tells whether the program was asked to quit.
//
// True from the first ZV_EVENT_QUIT on (the Close command of a window of
// ZVCreateWindow, SIGTERM, SIGINT) until a window is made again after every
// such window was closed. Esc is the program's to read (ZVKeyDown).
//
// Returns: 1 or 0.
//
// Thread: the library's.
//
// See also: ZVKeyDown, ZVPollEvent
ZV_EXPORT int32_t ZVQuitRequested(void);

// Time

// Tells the milliseconds since the library was loaded.
//
// From a monotonic clock, so never going back; wraps after 49.7 days.
//
// Returns: the count.
//
// Thread: any.
//
// See also: ZVDelay
ZV_EXPORT uint32_t ZVGetTicks(void);

// Waits, while the windows of ZVCreateWindow keep answering.
//
// Waits `ms` milliseconds (0 or more), running the window system's events
// meanwhile (they are queued); without such a window it sleeps.
//
// Returns: 0, or ZV_ERR_BAD_ARGUMENT for a negative `ms`.
//
// Thread: the library's (any, without a window).
//
// See also: ZVGetTicks, ZVSetFrameRate
ZV_EXPORT int32_t ZVDelay(int32_t ms);

// Tells the nanoseconds since the library was loaded, for timing within a
// frame.
//
// From the same monotonic clock as ZVGetTicks (ZVGetTicks is this count
// divided by 1,000,000), read to the nanosecond where the system can; a
// 64-bit count does not wrap for 292 years. The difference of two readings
// divided by 1e9 is the time between them in seconds. From Python's ctypes
// set `restype` to `c_int64`.
//
// Returns: the count, 0 or more.
//
// Thread: any.
//
// See also: ZVGetTicks, ZVSetFrameRate
ZV_EXPORT int64_t ZVGetTimeNs(void);

// Sets the frame rate that ZVUpdate keeps, so that a main loop runs at a
// steady pace without spinning.
//
// With a `rate` of 1 to 1000 frames a second, each ZVUpdate waits until
// its frame is due before it shows it: frame k of a run falls k / `rate`
// seconds after the first, to the nanosecond, so that 60 frames at 60 take
// one second, not the 0.96 s of 16 ms steps. The wait sleeps, running the
// window's events meanwhile as ZVDelay does, and costs no processor time.
// A frame that comes more than one frame's time late (a stall, a slow
// frame) shows at once and the count starts again from it: the frames
// missed are not rushed out after it. A `rate` of 0, the setting at start,
// waits for nothing. The setting holds for the process, through ZVEnd and
// ZVInit; setting it again starts a new run. Turning it on neither needs
// nor asks for the screen's refresh: a rate above the screen's shows some
// frames never.
//
// Returns: 0, or ZV_ERR_BAD_ARGUMENT for a `rate` outside 0 to 1000.
//
// Thread: the library's.
//
// Example:
//     ZVSetFrameRate(60);
//     while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) {
//       draw();
//       ZVUpdate(0);  // returns when the frame's sixtieth of a second is due
//     }
//
// See also: ZVUpdate, ZVGetTimeNs, ZVDelay
ZV_EXPORT int32_t ZVSetFrameRate(int32_t rate);

// Pictures from files

// Reads a BMP or PNG file into a bitmap for ZVCreateSprite and ZVCopyBitmap.
//
// `path` (UTF-8; relative to the current folder, as fopen takes it) names an
// ordinary file holding a BMP or PNG picture, told by its first bytes, of
// at most ZV_MAX_SIDE (16384) pixels a side. Fills whichever of `width` and
// `height` is not null with the picture's size. Needs no ZVInit.
//
// Pictures of 8 bits a pixel or fewer (BMP of 1, 2, 4 or 8 bits, plain or
// run-length; indexed PNG of 1, 2, 4 or 8 bits; grey PNG of 8 bits or fewer,
// its levels as indices) are held as indices with their colour table, which
// ZVGetBitmapPalette gives and ZVUseBitmapPalette makes the palette in
// force; other pictures as colours, four bytes a pixel. BMP is read with
// any of its info headers (12, 40, 52, 56, 108 or 124 bytes, and OS/2 2.x
// headers of any length), any bit-field masks (each channel widened to 8
// bits by repeating its bits), colour tables of any length, and 16, 24, 32
// and 64-bit pixels; a BMP holding a JPEG or PNG picture, Huffman or 24-bit
// run-length compression is refused. PNG is read in every colour type and
// depth, interlaced or not; an indexed or grey picture's fully transparent
// colour is reported by ZVGetBitmapPalette, and a fully transparent pixel of
// any other picture takes the colour key of the surface it is copied into
// (ZVCopyBitmap on a surface with a key; otherwise its colour).
//
// Only the headers, the colour table and the pixel data the headers
// describe are read: bytes after them are never read, and pixel data that
// ends early reads as index 0 (a file at least half there) or is refused.
//
// Returns: a bitmap handle (positive), or ZV_ERR_BAD_FILE when the file
// cannot be read or holds no such picture (ZVGetError then says which and
// why: "ball.bmp: No such file or directory", "big.png: PNG of 20000 x 20
// pixels, more than the largest surface (16384 x 16384)"),
// ZV_ERR_BAD_ARGUMENT for a null `path`.
//
// Cost: the picture's pixels once, with a few rows more while reading: one
// byte a pixel for pictures of 8 bits or fewer, four for the others.
//
// Thread: any.
//
// See also: ZVFreeBitmap, ZVCreateSprite, ZVCopyBitmap, ZVGetBitmapPalette
ZV_EXPORT intptr_t ZVLoadBitmap(const char* path, int32_t* width, int32_t* height);

// Frees a bitmap that ZVLoadBitmap read.
//
// The surfaces made from `bitmap` keep their pixels.
//
// Returns: 0, or ZV_ERR_BAD_BITMAP when `bitmap` is not a live bitmap.
//
// Thread: any.
//
// See also: ZVLoadBitmap
ZV_EXPORT int32_t ZVFreeBitmap(intptr_t bitmap);

// Pictures' palettes and saving

// Gives a loaded picture's own colour table.
//
// Fills `entries` (256 of them, or null to ask only) with the colours of
// `bitmap`'s own table, flags 0, and the entries past that table with black,
// as ZVCreateSprite sees them; stores in `key` (unless it is null) the index
// of the picture's first fully transparent colour (a PNG's transparency),
// or -1. Needs no ZVInit.
//
// Returns: the number of the picture's own colours (1 to 256), 0 for a
// picture held as colours (deeper than 8 bits), which has no table
// (`entries` and `key` are then left alone), or ZV_ERR_BAD_BITMAP when
// `bitmap` is no live bitmap.
//
// Thread: any.
//
// See also: ZVUseBitmapPalette, ZVLoadBitmap
ZV_EXPORT int32_t ZVGetBitmapPalette(intptr_t bitmap, ZVPaletteEntry* entries, int32_t* key);

// Makes a loaded picture's colours the palette in force.
//
// Sets the palette's entries 0 and on from `bitmap`'s own colour table
// (flags 0); entries past the table stay. Each colour then equals the
// palette entry of its own index, so ZVCreateSprite and ZVCopyBitmap keep
// the picture's indices as they are, its transparent colour's index
// included (ZVGetBitmapPalette tells it; ZVSetColorKey makes it the key).
// The change shows as ZVSetPaletteEntries's does.
//
// Returns: the number of entries set (1 to 256), or ZV_ERR_NOT_INITIALISED,
// ZV_ERR_BAD_BITMAP when `bitmap` is no live bitmap or is held as colours
// (no table).
//
// Thread: the library's.
//
// See also: ZVGetBitmapPalette, ZVSetPaletteEntries, ZVCreateSprite
ZV_EXPORT int32_t ZVUseBitmapPalette(intptr_t bitmap);

// Writes a surface to a picture file with the palette in force.
//
// Writes all of surface `surface` (0 to 255), its indices as they are, with
// the 256 entries of the palette in force as its colours, to the file at
// `path` (UTF-8; relative to the current folder) in `format`:
// ZV_PICTURE_BMP (an uncompressed 8-bit BMP) or ZV_PICTURE_PNG (an 8-bit
// indexed PNG, the surface's colour key, where it has one, written as its
// one fully transparent colour). ZVLoadBitmap reads either back to the same
// indices and colours. The file is replaced whole, as a plain write by the
// caller could: either the old or the new file is under the name, never a
// part; an existing file keeps its mode, a new one gets 0666 less the umask.
// Surface 0 gives a screenshot of the frame being drawn.
//
// Returns: 0, or ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE,
// ZV_ERR_BAD_ARGUMENT for a null `path` or another `format`,
// ZV_ERR_BAD_FILE when the file cannot be written (ZVGetError says why),
// ZV_ERR_NO_MEMORY.
//
// Cost: the file's bytes once in memory, and for ZV_PICTURE_PNG the
// compression.
//
// Thread: the library's.
//
// See also: ZVLoadBitmap, ZVUseBitmapPalette
ZV_EXPORT int32_t ZVSaveSurface(int32_t surface, const char* path, int32_t format);

// Text

// Draws a line of UTF-8 text in one palette index.
//
// Draws `text` (UTF-8) on surface `surface` in palette index `index` (0 to
// 255), only the glyphs' pixels: the background stays as it is. The face is
// the font family named `face` (UTF-8; null for the default sans-serif
// face; a name not installed gives the nearest one fontconfig finds), its
// character cell `size` pixels high (1 to 1000), with its top-left corner at
// (`x`, `y`). Clipped to the surface's clip rectangle. Bytes that are no
// UTF-8 draw a replacement glyph; characters the face lacks come from one
// that has them, where one is installed.
//
// Returns: the width of the line in pixels (drawn or clipped away), or
// ZV_ERR_NOT_INITIALISED, ZV_ERR_BAD_SURFACE, ZV_ERR_BAD_ARGUMENT for a null
// `text`, an `index` or `size` out of range, or when no face can be opened;
// ZVGetError then says which. An `index` is no colour value: ZVColorMatch
// gives the index nearest to one.
//
// Thread: the library's.
//
// See also: ZVTextWidth, ZVGetDC
ZV_EXPORT int32_t ZVDrawText(int32_t surface, int32_t x, int32_t y, const char* text, int32_t index,
                             const char* face, int32_t size);

// Tells the width of a line of UTF-8 text without drawing it.
//
// Measures `text` in `face` at `size` as ZVDrawText would draw it. Needs no
// ZVInit.
//
// Returns: the width in pixels, or ZV_ERR_BAD_ARGUMENT as ZVDrawText.
//
// Thread: the library's.
//
// See also: ZVDrawText
ZV_EXPORT int32_t ZVTextWidth(const char* text, const char* face, int32_t size);

// Errors and versions

// Names a result code in a few words.
//
// Gives a short English text for `code`: distinct for each ZV_ERR_* code,
// "success" for 0 and positive values, "unknown error" for any other
// negative value.
//
// Returns: a constant text, never null.
//
// Thread: any.
//
// See also: ZVGetError
ZV_EXPORT const char* ZVErrorString(int32_t code);

// Tells why the calling thread's last failure with a detail happened.
//
// A routine that fails on a file, a system call or a refused request
// leaves a detail for the thread that called it: the file's name and the
// system's message ("test.pal: No such file or directory", "test.pal: not a
// BMP file"), what was short ("surface 3: 16384 x 16384 pixels would pass
// the 1 GiB of all surfaces"), or why a mode, size or window was refused.
// The detail stays until the next such failure on the thread or
// ZVClearError; a success does not clear it, so read it right after the
// failing call. ZVInit, the window and event routines, ZVSetPalette,
// ZVLoadBitmap, the text routines, the shapes and the routines that make
// surfaces leave one ("index 16777215 is no palette index (0 to 255); ...");
// a plain bad argument or handle elsewhere leaves none.
//
// Returns: the detail (UTF-8), "" when there is none; valid until the next
// call of a library routine on the same thread.
//
// Thread: any; each thread reads its own.
//
// See also: ZVErrorString, ZVClearError
ZV_EXPORT const char* ZVGetError(void);

// Forgets the calling thread's error detail.
//
// Returns: 0.
//
// Thread: any; each thread clears its own.
//
// See also: ZVGetError
ZV_EXPORT int32_t ZVClearError(void);

// Tells the running library's version.
//
// Compare it with ZV_VERSION, the version the program was compiled against:
// a library of the same major version and a later minor one is compatible.
//
// Returns: ZV_VERSION_NUMBER(major, minor, patch) of the library, such as
// 1000000 for 1.0.0.
//
// Thread: any.
ZV_EXPORT int32_t ZVGetVersion(void);
