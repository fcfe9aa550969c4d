// Routines of libzelv.so for its tests and benchmarks only: outside the
// routine list and the installed header, so no program binds them and no
// page documents them. Included by the tests that force a loss, read the
// presented frame headless or force the plain pixel loops.
#pragma once

#include "zelv_api.h"

// Acts as if the display had been lost and regained. Error when not initialised.
ZV_EXPORT int32_t ZVTestForceLoss(void);
// The last presented frame, 0x00RRGGBB rows of `width` pixels; null before
// the first ZVUpdate. Valid until the next present or ZVEnd.
ZV_EXPORT const uint32_t* ZVTestPresentedFrame(int32_t* width, int32_t* height);
// How many frames were presented since ZVInit (ZVUpdate, and palette changes
// that no ZVUpdate came before).
ZV_EXPORT int32_t ZVTestPresentCount(void);
// Non-zero forces the plain pixel loops, 0 allows the faster ones.
ZV_EXPORT int32_t ZVTestSetPlainPixels(int32_t on);
