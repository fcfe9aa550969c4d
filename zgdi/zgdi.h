// <zelv/zgdi.h>: the text routines of libzgdi.so, which draw on a device
// context that ZVGetDC lends, in the manner of the Windows GDI. Text is
// Shift-JIS (code page 932, of which ASCII is a part), drawn without
// anti-aliasing in the palette colours nearest to the colours asked for.
// Every handle is checked: a stale or foreign one fails, and nothing is
// drawn. Valid C and C++; each routine is documented beside its
// declaration.
//
// Link with `pkg-config --cflags --libs zelv` and, for these routines, with
// libzgdi.so from the folder that `pkg-config --variable=privatedir zelv`
// names: -L and -Wl,-rpath, to that folder, then -lzgdi (CMake: the target
// Zelv::zgdi). For text in programs of one's own, ZVDrawText of
// <zelv/zelv_api.h> needs neither.
// SPDX-License-Identifier: Zlib
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define ZGDI_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define ZGDI_EXPORT __attribute__((visibility("default")))
#endif

// Background modes of SetBkMode.
enum {
  ZG_TRANSPARENT = 1,  // only the characters' pixels are drawn
  ZG_OPAQUE = 2,       // the text's cells are first filled with the background colour
};

// Text routines

// Makes a font for TextOutA, found by face name through fontconfig.
//
// `height` is the character cell's height in pixels (0: 16); a negative
// value asks for the characters' height (the cell without its internal
// leading) instead. `width` is the characters' average width, 0 for the
// face's own proportions. `escapement` turns the line by tenths of a degree
// counter-clockwise; each character turns with it, so `orientation` has no
// effect. `weight` from 0 to 1000: 600 and above is bold. `italic`,
// `underline` and `strike_out`: non-zero for each. `charset` 128 prefers
// faces for Japanese. `out_precision`, `clip_precision` and `quality` have
// no effect: an 8-bit surface takes no anti-aliasing. `pitch_and_family`
// steers the choice when the face is not installed: 1 in its low bits asks
// for a fixed pitch, 0x10 for a serif and 0x30 for a monospace family.
// `face` (Shift-JIS, at most 31 bytes read; null or empty for the default)
// is a face family, or one of the classic Japanese face names (System,
// Terminal, and the Gothic and Mincho faces), which reach installed
// stand-ins. A face that is not installed gives the nearest one that
// fontconfig finds. Sizes are
// clamped to 1024 pixels.
//
// Returns: the font's handle, to select with SelectObject and free with
// DeleteObject. Where no face at all can be opened (no fonts installed) the
// font is still made, and draws nothing.
//
// Cost: the first font of a face and size opens its file (milliseconds);
// the same request again is answered from a cache.
//
// Thread: the library's; the text routines take a lock of their own.
//
// See also: SelectObject, DeleteObject, TextOutA
ZGDI_EXPORT intptr_t CreateFontA(int32_t height, int32_t width, int32_t escapement,
                               int32_t orientation, int32_t weight, uint32_t italic,
                               uint32_t underline, uint32_t strike_out, uint32_t charset,
                               uint32_t out_precision, uint32_t clip_precision, uint32_t quality,
                               uint32_t pitch_and_family, const char* face);

// Selects a font into a device context, for the text drawn after.
//
// Makes `object`, a font of CreateFontA, the font of device context `dc`.
// A new device context has a stock font (16-pixel cell, bold, "System").
//
// Returns: the handle of the font selected before, to select again when
// done; 0 when `dc` or `object` is no live handle.
//
// Thread: the library's.
//
// See also: CreateFontA, DeleteObject
ZGDI_EXPORT intptr_t SelectObject(intptr_t dc, intptr_t object);

// Frees a font.
//
// Frees font `object`. A device context that still has it selected keeps
// drawing with it until another is selected. The stock font is never freed.
//
// Returns: 1, or 0 when `object` is no live font.
//
// Thread: the library's.
//
// See also: CreateFontA
ZGDI_EXPORT int32_t DeleteObject(intptr_t object);

// Chooses whether text fills its cells with the background colour first.
//
// `mode` ZG_TRANSPARENT (1) draws only the characters' pixels; ZG_OPAQUE (2,
// a new device context's mode) fills the line's cells with the background
// colour first. Applies to device context `dc`.
//
// Returns: the mode before, or 0 when `dc` is no live device context or
// `mode` is neither.
//
// Thread: the library's.
//
// See also: SetBkColor, TextOutA
ZGDI_EXPORT int32_t SetBkMode(intptr_t dc, int32_t mode);

// Sets the background colour of opaque text.
//
// `rgb` is a colour value 0x00BBGGRR (the top byte dropped), drawn in the
// nearest palette colour at each TextOutA. White for a new device context
// `dc`.
//
// Returns: the colour before, or 0xFFFFFFFF when `dc` is no live device
// context.
//
// Thread: the library's.
//
// See also: SetBkMode, SetTextColor
ZGDI_EXPORT uint32_t SetBkColor(intptr_t dc, uint32_t rgb);

// Sets the colour of the text.
//
// `rgb` is a colour value 0x00BBGGRR (the top byte dropped), drawn in the
// nearest palette colour at each TextOutA. Black for a new device context
// `dc`.
//
// Returns: the colour before, or 0xFFFFFFFF when `dc` is no live device
// context.
//
// Thread: the library's.
//
// See also: SetBkColor, TextOutA
ZGDI_EXPORT uint32_t SetTextColor(intptr_t dc, uint32_t rgb);

// Draws a line of Shift-JIS text.
//
// Draws the first `count` bytes of `text` (fewer when a NUL comes first) on
// device context `dc` in its font and colours, the top-left corner of the
// first character's cell at (`x`, `y`), cut to the surface. Bytes that form
// no character draw a replacement glyph.
//
// Returns: 1, or 0 when `dc` is no live device context, `count` is negative
// or `text` is null with a positive count.
//
// Cost: a glyph is rendered once per font and kept; drawing then costs
// about its pixels.
//
// Thread: the library's.
//
// See also: CreateFontA, SelectObject, SetTextColor, SetBkMode, ZVGetDC
ZGDI_EXPORT int32_t TextOutA(intptr_t dc, int32_t x, int32_t y, const char* text, int32_t count);
