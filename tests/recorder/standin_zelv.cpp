// Stand-in libzelv.so: every routine of the graphics library, logged.
// SPDX-License-Identifier: Zlib
#include "standin.h"

// One exported, logging definition per line of the list.
#define ZV_ROUTINE STANDIN_ROUTINE
#include "zelv_routines.inc"
