// The GDI-like text layer, libzgdi.so: fonts through fontconfig and FreeType,
// Shift-JIS text drawn without anti-aliasing on 8-bit surfaces.
// Its public routines are declared with their meanings in zelv_gdi.h (and
// listed for the binding in gdi_routines.inc); the graphics library makes
// and frees device contexts with the two routines below. Included by every
// gdi_*.cpp that defines an exported routine: the definitions get their C
// linkage and visibility from here. Every handle is checked; a stale or
// foreign one fails.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

#include "zelv_gdi.h"

// A device context that draws on an 8-bit surface. `palette` is 256 entries
// of red, green, blue, flags, read at each drawing call, so colours always
// match the palette in force. Returns 0 on failure.
ZG_EXPORT intptr_t ZgCreateSurfaceDC(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                     const uint8_t* palette);
ZG_EXPORT int32_t ZgDeleteSurfaceDC(intptr_t dc);
