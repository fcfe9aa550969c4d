// The smaller routines of the list that the programs do not call: memory
// modes, duplicating and filling surfaces, reading a key back, copying a
// clip rectangle, the show-window setting, and the questions about the
// pixel format and the system's drawing object. Called through the binding.
#include <cstring>

#include "zelv_api.h"
#include "zv_state.h"

using zv::Lib;

ZV_EXPORT int32_t ZVSetMemoryMode(int32_t mode) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (mode != ZV_MEMORY_VIDEO && mode != ZV_MEMORY_SYSTEM) return ZV_ERR_BAD_ARGUMENT;
  lib->memory_mode = mode;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetMemoryMode(void) {
  const zv::Library* lib = Lib();
  return lib ? lib->memory_mode : ZV_ERR_NOT_INITIALISED;
}

ZV_EXPORT int32_t ZVDuplicateSurface(int32_t dst, int32_t src) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(src, s)) return bad;
  zv::Library& lib = *Lib();
  if (dst == src) return ZV_ERR_BAD_ARGUMENT;
  if (const int32_t bad = zv::CheckNewSurface(lib, dst, s->width, s->height)) return bad;
  if (!zv::WithinBudget(lib, dst, s->width, s->height)) return ZV_ERR_NO_MEMORY;
  auto made = zv::MakeSurface(s->width, s->height);
  if (!made) return ZV_ERR_NO_MEMORY;
  std::memcpy(made->pixels.get(), s->pixels.get(), static_cast<std::size_t>(s->pitch) * s->height);
  made->key = s->key;
  made->clip = s->clip;
  lib.surfaces[dst] = std::move(made);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetColorKey(int32_t surface) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  return s->key == zv::kNoKey ? ZV_ERR_NO_KEY : s->key;
}

ZV_EXPORT int32_t ZVCopyClipRect(int32_t dst, int32_t src) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(src, s)) return bad;
  const zv::Rect clip = s->clip;
  return ZVSetClipRect(dst, clip.left, clip.top, clip.right, clip.bottom);
}

ZV_EXPORT int32_t ZVFillMemory(int32_t surface, int32_t index) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  if (index < 0 || index > 255) return ZV_ERR_BAD_ARGUMENT;
  zv::fill_rect(s->pixels.get(), s->pitch, s->width, s->height, static_cast<uint8_t>(index));
  return ZV_OK;
}

ZV_EXPORT int32_t ZVSetShowWindow(int32_t show) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  const bool was_shown = lib->show_window;
  lib->show_window = show != 0;
  // Back on: the window catches up with the frames it missed.
  if (lib->show_window && !was_shown && !zv::PresentShown(*lib)) return ZV_ERR_DISPLAY;
  return ZV_OK;
}

ZV_EXPORT int32_t ZVGetPixelFormat(void) {
  return Lib() ? 8 : ZV_ERR_NOT_INITIALISED;
}

ZV_EXPORT intptr_t ZVGetDDPtr(void) {
  return 0;  // no system drawing object stands behind this library
}
