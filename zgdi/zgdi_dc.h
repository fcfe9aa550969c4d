// Inside libzgdi: the handle tables of device contexts and fonts, shared by
// the files that make, select and draw with them. One lock guards both
// tables and everything reachable from them.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "sh_handle_type.h"

namespace zgdi {

using sh::Handle;

struct Font;  // zgdi_font.h

// What a device context draws on and with. The palette is read at each
// drawing call, so a palette change by the library shows at once.
struct DeviceContext {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  const uint8_t* palette = nullptr;  // 256 x (red, green, blue, flags)
  int32_t bk_mode = 2;               // 1 transparent, 2 opaque
  uint32_t bk_color = 0x00FFFFFF;    // 0x00BBGGRR
  uint32_t text_color = 0x00000000;
  Handle font_handle = 0;
  // Kept alive here, so a font deleted while selected still draws until
  // another one replaces it.
  std::shared_ptr<const Font> font;
};

// Guards the tables and all fonts, faces and glyph caches.
std::mutex& TableLock();

// Live device context for `dc`, or nullptr. Caller holds TableLock().
DeviceContext* FindDC(Handle dc);

// Live font object for `font`, or nullptr. Caller holds TableLock().
std::shared_ptr<const Font> FindFont(Handle font);

// Enters a font into the table and returns its new handle.
Handle AddFont(std::shared_ptr<const Font> font);

// Removes a font handle; false when it was not a live, deletable font.
bool RemoveFont(Handle font);

// The font a fresh device context starts with; never deleted. Caller
// holds TableLock().
Handle StockFontHandle();

}  // namespace zgdi
