// Device contexts on 8-bit surfaces and the handle tables behind every GDI
// object. libzelv.so makes and frees contexts (ZVGetDC, ZVReleaseDC); the
// programs set colours and modes on them by name through the binding.
#include <unordered_map>

#include "gdi.h"
#include "gdi_font.h"
#include "gdi_objects.h"

namespace zgdi {
namespace {

// Handles carry a kind in their low bits and a serial above it, so a font
// handle is never taken for a context. Serials run up to 2^29 before they
// start again, skipping any still in use: a stale handle names nothing for
// half a billion objects, and every handle stays a positive 32-bit number
// for callers that keep handles in 32 bits.
constexpr Handle kKindDC = 1;
constexpr Handle kKindFont = 2;
constexpr int kKindBits = 2;
constexpr Handle kMaxSerial = Handle{1} << 29;

struct Tables {
  std::unordered_map<Handle, DeviceContext> dcs;
  std::unordered_map<Handle, std::shared_ptr<const Font>> fonts;
  Handle next_serial = 1;
  Handle stock_font = 0;

  Handle NewHandle(Handle kind) {
    for (;;) {
      Handle handle = (next_serial << kKindBits) | kind;
      next_serial = next_serial + 1 < kMaxSerial ? next_serial + 1 : 1;
      if (!dcs.contains(handle) && !fonts.contains(handle)) return handle;
    }
  }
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
  auto& dcs = TablesLocked().dcs;
  auto it = dcs.find(dc);
  return it == dcs.end() ? nullptr : &it->second;
}

std::shared_ptr<const Font> FindFont(Handle font) {
  auto& fonts = TablesLocked().fonts;
  auto it = fonts.find(font);
  return it == fonts.end() ? nullptr : it->second;
}

Handle AddFont(std::shared_ptr<const Font> font) {
  if (font == nullptr) return 0;
  Tables& tables = TablesLocked();
  Handle handle = tables.NewHandle(kKindFont);
  tables.fonts.emplace(handle, std::move(font));
  return handle;
}

bool RemoveFont(Handle font) {
  Tables& tables = TablesLocked();
  if (font == tables.stock_font) return false;
  return tables.fonts.erase(font) == 1;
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
  dc.font_handle = StockFontHandle();
  dc.font = FindFont(dc.font_handle);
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
