// Types of the graphics library's routines (zelv_routines.inc), shared by
// libzelv.so, its public header zelv_api.h, the binding and the programs.
// Valid C and C++.
// SPDX-License-Identifier: Zlib
#pragma once

#include <stdint.h>

// One palette entry as the library keeps it.
typedef struct ZVPaletteEntry {
  uint8_t red, green, blue, flags;
} ZVPaletteEntry;

#ifdef __cplusplus
static_assert(sizeof(ZVPaletteEntry) == 4);
#else
_Static_assert(sizeof(ZVPaletteEntry) == 4, "ZVPaletteEntry is four bytes");
#endif
