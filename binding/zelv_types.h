// Types shared by the graphics library, its binding and its callers.
#pragma once

#include <cstdint>

// One palette entry as the library keeps it.
struct ZVPaletteEntry {
  uint8_t red, green, blue, flags;
};
static_assert(sizeof(ZVPaletteEntry) == 4);
