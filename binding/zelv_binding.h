// The declarations module Zelv: the graphics library's routines, each
// resolved by exported name from libzelv.so on its first call (the
// program's folder first, then the system's library path). Also the text
// layer's routines (namespace Zgdi), resolved the same way from libzgdi.so.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

#include "zelv_types.h"

namespace Zelv {
#define ZV_ROUTINE(ret, name, params, args) ret name params;
#include "zelv_routines.inc"
#undef ZV_ROUTINE
}  // namespace Zelv

namespace Zgdi {
#define ZGDI_ROUTINE(ret, name, params, args) ret name params;
#include "zgdi_routines.inc"
#undef ZGDI_ROUTINE
}  // namespace Zgdi
