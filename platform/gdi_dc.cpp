// Device contexts on 8-bit surfaces and the handle tables behind every GDI
// object. libzelv.so makes and frees contexts (ZVGetDC, ZVReleaseDC); the
// programs set colours and modes on them by name through the binding.
#include <unordered_map>

#include "gdi_objects.h"

#pragma GCC visibility push(default)
#include "gdi.h"
#pragma GCC visibility pop

namespace zgdi {
namespace {

// Handles carry a kind in their low bits and a serial above it that is never
// reused, so a stale handle can never name a later object and a font handle
// is never mistaken for a context.
constexpr Handle kKindDC = 1;
constexpr Handle kKindFont = 2;
constexpr int kKindBits = 4;

struct Tables {
  std::unordered_map<Handle, DeviceContext> dcs;
  std::unordered_map<Handle, std::shared_ptr<const Font>> fonts;
  Handle next_serial = 1;

  Handle NewHandle(Handle kind) { return (next_serial++ << kKindBits) | kind; }
};

Tables& TablesLocked() {
  static Tables tables;
  return tables;
}

}  // namespace

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

DeviceContext* FindDC(Handle dc) {
  auto& dcs = TablesLocked().dcs;
  auto it = dcs.find(dc);
  return it == dcs.end() ? nullptr : &it->second;
}

}  // namespace zgdi

using namespace zgdi;

std::intptr_t ZgCreateSurfaceDC(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                const uint8_t* palette) {
  if (pixels == nullptr || palette == nullptr || width <= 0 || height <= 0 || pitch < width)
    return 0;
  std::lock_guard guard(TableLock());
  Tables& tables = TablesLocked();
  DeviceContext dc;
  dc.pixels = pixels;
  dc.width = width;
  dc.height = height;
  dc.pitch = pitch;
  dc.palette = palette;
  Handle handle = tables.NewHandle(kKindDC);
  tables.dcs.emplace(handle, std::move(dc));
  return handle;
}

int32_t ZgDeleteSurfaceDC(std::intptr_t dc) {
  std::lock_guard guard(TableLock());
  return TablesLocked().dcs.erase(dc) == 1 ? 1 : 0;
}

int32_t SetBkMode(std::intptr_t dc, int32_t mode) {
  if (mode != 1 && mode != 2) return 0;
  std::lock_guard guard(TableLock());
  DeviceContext* context = FindDC(dc);
  if (context == nullptr) return 0;
  int32_t previous = context->bk_mode;
  context->bk_mode = mode;
  return previous;
}

// Colours are 0x00BBGGRR; the top byte carries no colour and is dropped.
constexpr uint32_t kInvalidColor = 0xFFFFFFFF;

uint32_t SetBkColor(std::intptr_t dc, uint32_t rgb) {
  std::lock_guard guard(TableLock());
  DeviceContext* context = FindDC(dc);
  if (context == nullptr) return kInvalidColor;
  uint32_t previous = context->bk_color;
  context->bk_color = rgb & 0x00FFFFFF;
  return previous;
}

uint32_t SetTextColor(std::intptr_t dc, uint32_t rgb) {
  std::lock_guard guard(TableLock());
  DeviceContext* context = FindDC(dc);
  if (context == nullptr) return kInvalidColor;
  uint32_t previous = context->text_color;
  context->text_color = rgb & 0x00FFFFFF;
  return previous;
}
