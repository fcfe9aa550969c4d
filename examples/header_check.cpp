// The installed header from C++: it needs nothing included before it.
// SPDX-License-Identifier: Zlib
#include <zelv/zelv_api.h>

static_assert(sizeof(ZVPaletteEntry) == 4);
