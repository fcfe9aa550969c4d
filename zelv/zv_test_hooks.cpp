// The routines of zelv_test.h, for the library's tests and benchmarks only:
// a forced loss of the display, the presented frame and the count of
// presents, and the pixel loops' CPU level and stores. No program binds
// them and no page documents them.
// SPDX-License-Identifier: Zlib
#include <new>
#include <optional>

#include "zelv_api.h"
#include "zelv_test.h"
#include "zv_convert.h"
#include "zv_state.h"

using zv::Lib;

ZV_EXPORT int32_t ZVTestForceLoss(void) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  zv::LoseSurfaces(*lib);
  return ZV_OK;
}

ZV_EXPORT const uint32_t* ZVTestPresentedFrame(int32_t* width, int32_t* height) {
  zv::Library* lib = Lib();
  if (!lib || !lib->has_frame) return nullptr;
  // Made again from the kept indices and the last present's palette.
  const int32_t w = lib->screen_width, h = lib->screen_height;
  try {
    lib->test_frame.resize(lib->shown.size());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = lib->palette_xrgb[i] & 0xFFFFFF;
  zv::present_indexed_to_xrgb(
      {lib->shown.data(), w, nullptr, 0, lib->test_frame.data(), w, w, h, 1, table});
  if (width) *width = w;
  if (height) *height = h;
  return lib->test_frame.data();
}

ZV_EXPORT int32_t ZVTestPresentCount(void) {
  zv::Library* lib = Lib();
  return lib ? lib->present_count : ZV_ERR_NOT_INITIALISED;
}

ZV_EXPORT int32_t ZVTestSetCpuLevel(int32_t level) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (level < 0 || level >= zv::kCpuLevelCount) return ZV_ERR_BAD_ARGUMENT;
  zv::UseCpuLevel(*lib, static_cast<zv::CpuLevel>(level));
  return static_cast<int32_t>(lib->loops->level);
}

ZV_EXPORT int32_t ZVTestPresentStores(void) {
  const zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  const std::optional<zv::Stores> chosen = lib->stores.Chosen();
  return chosen ? static_cast<int32_t>(*chosen) : -1;
}
