// Device contexts over surfaces: the text layer's contexts that draw into a
// surface's pixels through the palette in force, one per surface at a time.
// Called by the programs through the binding, and by ZVEnd.
// SPDX-License-Identifier: Zlib
#include "zelv_api.h"
#include "zgdi_internal.h"
#include "zv_state.h"

namespace zv {

namespace {

void ReleaseDC(Surface& surface) {
  if (surface.dc) ZgdiDeleteSurfaceDC(surface.dc);
  surface.dc = 0;
}

}  // namespace

void ReleaseDCs(Library& lib) {
  for (auto& surface : lib.surfaces) {
    if (surface) ReleaseDC(*surface);
  }
}

}  // namespace zv

ZV_EXPORT intptr_t ZVGetDC(int32_t surface) {
  zv::Surface* s = zv::FindSurface(surface);
  if (!s || s->dc) return 0;
  s->dc = ZgdiCreateSurfaceDC(s->pixels.get(), s->width, s->height, s->pitch,
                              reinterpret_cast<const uint8_t*>(zv::Lib()->palette.data()));
  return s->dc;
}

ZV_EXPORT int32_t ZVReleaseDC(int32_t surface, intptr_t dc) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  if (dc == 0 || dc != s->dc) return ZV_ERR_BAD_ARGUMENT;
  zv::ReleaseDC(*s);
  return ZV_OK;
}
