// Stand-in libzgdi.so: the text layer's drawing routines, logged.
// SPDX-License-Identifier: Zlib
#include "standin.h"

// One exported, logging definition per line of the list.
#define ZGDI_ROUTINE STANDIN_ROUTINE
#include "zgdi_routines.inc"
