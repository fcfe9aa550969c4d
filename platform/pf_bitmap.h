// Bitmaps held by the platform (a picture box's picture), named by handle.
// The picture box makes them; the graphics library reads them (GetBitmap in
// pf_zelv.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pf_handle_type.h"

namespace pf {

// Decodes a BMP file image (8-bit indexed keeps its indices and colour
// table). Returns a bitmap handle, 0 for a bad image.
Handle LoadBitmapFromBmp(const unsigned char* data, std::size_t size);
// Frees it; the handle goes stale. Unknown handles are ignored.
void DeleteBitmap(Handle bitmap);

}  // namespace pf
