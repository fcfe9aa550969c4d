// Types shared by the graphics library, its binding and its callers.
// Installed with zelv_api.h; C and C++.
#pragma once

#include <stdint.h>

// One palette entry as the library keeps it.
typedef struct ZVPaletteEntry {
  uint8_t red, green, blue, flags;
} ZVPaletteEntry;
#ifdef __cplusplus
static_assert(sizeof(ZVPaletteEntry) == 4);
#else
_Static_assert(sizeof(ZVPaletteEntry) == 4, "a palette entry is 4 bytes");
#endif
