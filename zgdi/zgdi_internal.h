// The GDI-like text layer, libzgdi.so: fonts through fontconfig and FreeType,
// Shift-JIS text drawn without anti-aliasing on 8-bit surfaces.
// Its public routines are declared with their meanings in zgdi.h (and
// listed for the binding in zgdi_routines.inc); the graphics library makes
// and frees device contexts, and draws UTF-8 text, with the routines below
// (not part of the public text routines). Included by every
// gdi_*.cpp that defines an exported routine: the definitions get their C
// linkage and visibility from here. Every handle is checked; a stale or
// foreign one fails.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

#include "zgdi.h"

// A device context that draws on an 8-bit surface. `palette` is 256 entries
// of red, green, blue, flags, read at each drawing call, so colours always
// match the palette in force. Returns 0 on failure.
ZGDI_EXPORT intptr_t ZgdiCreateSurfaceDC(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                     const uint8_t* palette);
ZGDI_EXPORT int32_t ZgdiDeleteSurfaceDC(intptr_t dc);

// The largest pixel size of ZgdiDrawTextUtf8.
constexpr int32_t kMaxTextSize = 1000;
// UTF-8 text for the graphics library's ZVDrawText: drawn in palette index
// `index` on a transparent background, in the face named `face` (UTF-8; null
// or empty for the default sans-serif face, an unknown name for the face
// fontconfig finds nearest), its cell `size` pixels high (1 to
// kMaxTextSize), the cell's top-left at (x, y), clipped to the width x
// height surface. Bytes that form no character draw the replacement glyph.
// `pixels` null only measures. Returns the width of the line in pixels, or
// -1 for bad arguments or when no face can be opened.
ZGDI_EXPORT int32_t ZgdiDrawTextUtf8(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                 int32_t x, int32_t y, const char* utf8, uint8_t index,
                                 const char* face, int32_t size);
