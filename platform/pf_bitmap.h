// Bitmaps held by the platform (a picture box's picture), named by handle.
// The picture box makes them; the graphics library reads them (GetBitmap in
// pf_zelv.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pf_handle_type.h"

namespace pf {

// Decodes a BMP file image (8-bit indexed keeps its indices and colour
// table). Returns a bitmap handle, 0 for a bad image. The headers' sizes are
// trusted no further than the bytes that are there: a short tail of the
// pixel data, and pixels that run-length codes skip, read as index 0 (black
// in a 32-bit picture); pixel data much shorter than the headers claim is
// refused before the picture is allocated.
Handle LoadBitmapFromBmp(const unsigned char* data, std::size_t size);
// Frees it; the handle goes stale. Unknown handles are ignored.
void DeleteBitmap(Handle bitmap);

}  // namespace pf
