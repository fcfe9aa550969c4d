// Device contexts on 8-bit surfaces and the handle tables behind every GDI
// object. libzelv.so makes and frees contexts (ZVGetDC, ZVReleaseDC); the
// programs set colours and modes on them by name through the binding.
// SPDX-License-Identifier: Zlib
#include "zgdi_dc.h"

#include "sh_handles.h"
#include "zgdi_font.h"
#include "zgdi_internal.h"

namespace zgdi {
namespace {

// Contexts and fonts are numbered by two registries with their own tags
// (sh_handles.h), so a font handle is never taken for a context.
struct Tables {
  sh::HandleRegistry<DeviceContext> dcs{sh::HandleTag::kDeviceContext};
  sh::HandleRegistry<std::shared_ptr<const Font>> fonts{sh::HandleTag::kFont};
  Handle stock_font = 0;
};

// Never destroyed: a context may be given back by another library's static
// destructor after this library's would have run.
Tables& TablesLocked() {
  static Tables& tables = *new Tables;
  return tables;
}

// Height and weight of the font that a fresh context holds: a bold
// sans-serif of a 16-pixel cell, as the original platform's system font.
constexpr int32_t kStockHeight = 16;
constexpr int32_t kStockWeight = 700;
// The platform's text is Japanese, so its system font has Japanese glyphs.
constexpr uint32_t kStockCharset = 128;

}  // namespace

std::mutex& TableLock() {
  static std::mutex& lock = *new std::mutex;
  return lock;
}

DeviceContext* FindDC(Handle dc) {
  return TablesLocked().dcs.Find(dc);
}

std::shared_ptr<const Font> FindFont(Handle font) {
  const std::shared_ptr<const Font>* found = TablesLocked().fonts.Find(font);
  return found ? *found : nullptr;
}

Handle AddFont(std::shared_ptr<const Font> font) {
  if (font == nullptr) return 0;
  return TablesLocked().fonts.Add(std::move(font));
}

bool RemoveFont(Handle font) {
  Tables& tables = TablesLocked();
  if (font == tables.stock_font) return false;
  return tables.fonts.Take(font).has_value();
}

Handle StockFontHandle() {
  Tables& tables = TablesLocked();
  if (tables.stock_font == 0)
    tables.stock_font = AddFont(MakeFont(kStockHeight, 0, 0, kStockWeight, false, false, false,
                                         kStockCharset, 0, "System"));
  return tables.stock_font;
}

}  // namespace zgdi

using namespace zgdi;

std::intptr_t ZgdiCreateSurfaceDC(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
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
  dc.font_handle = StockFontHandle();
  dc.font = FindFont(dc.font_handle);
  return tables.dcs.Add(std::move(dc));
}

int32_t ZgdiDeleteSurfaceDC(std::intptr_t dc) {
  std::lock_guard guard(TableLock());
  return TablesLocked().dcs.Take(dc).has_value() ? 1 : 0;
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

namespace {

uint32_t SwapColor(std::intptr_t dc, uint32_t DeviceContext::*color, uint32_t rgb) {
  std::lock_guard guard(TableLock());
  DeviceContext* context = FindDC(dc);
  if (context == nullptr) return kInvalidColor;
  uint32_t previous = context->*color;
  context->*color = rgb & 0x00FFFFFF;
  return previous;
}

}  // namespace

uint32_t SetBkColor(std::intptr_t dc, uint32_t rgb) {
  return SwapColor(dc, &DeviceContext::bk_color, rgb);
}

uint32_t SetTextColor(std::intptr_t dc, uint32_t rgb) {
  return SwapColor(dc, &DeviceContext::text_color, rgb);
}

std::intptr_t SelectObject(std::intptr_t dc, std::intptr_t object) {
  std::lock_guard guard(TableLock());
  DeviceContext* context = FindDC(dc);
  if (context == nullptr) return 0;
  std::shared_ptr<const Font> font = FindFont(object);
  if (font == nullptr) return 0;
  Handle previous = context->font_handle;
  context->font_handle = object;
  context->font = std::move(font);
  return previous;
}

// The stock font is not deleted, and deleting it is no failure, as there.
// A font still selected into a context goes from the table at once; the
// context keeps drawing with it until something else is selected.
int32_t DeleteObject(std::intptr_t object) {
  std::lock_guard guard(TableLock());
  if (object != 0 && object == StockFontHandle()) return 1;
  return RemoveFont(object) ? 1 : 0;
}
