// The installed header from C++: it needs nothing included before it.
#include <zelv/zelv_api.h>

static_assert(sizeof(ZVPaletteEntry) == 4);
