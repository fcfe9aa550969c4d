// The declarations module Zelv: the graphics library's routines, each
// resolved by exported name from libzelv.so on its first call (the
// program's folder first, then the system's library path). Also the text
// layer's routines (namespace Gdi), resolved the same way from libzgdi.so.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

#include "zelv_types.h"

namespace Zelv {
#define ZV_ROUTINE(ret, name, params, args) ret name params;
#include "zelv_routines.inc"
#undef ZV_ROUTINE
}  // namespace Zelv

namespace Gdi {
#define ZV_ROUTINE(ret, name, params, args) ret name params;
#include "gdi_routines.inc"
#undef ZV_ROUTINE
}  // namespace Gdi
