// Routines of libzelv.so for its tests and benchmarks only: outside the
// routine list and the installed header, so no program binds them and no
// page documents them. Included by the tests that force a loss, read the
// presented frame headless or set the pixel loops' CPU level.
// SPDX-License-Identifier: Zlib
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
// Runs the pixel loops of CPU level `level` (0 plain, 1 sse2, 2 avx2,
// 3 avx512, 4 vbmi: ZELV_CPU's names), or of the highest level at or below
// it that the CPU has. Returns that level; ZV_ERR_BAD_ARGUMENT for a number
// outside 0-4.
ZV_EXPORT int32_t ZVTestSetCpuLevel(int32_t level);
// The present's stores as chosen: 0 plain, 1 streaming, -1 while both are
// still being tried (ZELV_PRESENT_STORES forces one).
ZV_EXPORT int32_t ZVTestPresentStores(void);
