// Bitmaps held by the platform (a picture box's picture), named by handle.
// The picture box makes them; the graphics library reads them (GetBitmap in
// pf_zelv.h).
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sh_handle_type.h"

namespace pf {

// Handles come from the numbering that both libraries share (sh_handles.h).
using sh::Handle;

// Decodes a BMP file image (pictures of 8 bits or fewer as indices with
// their colour table, deeper ones as 32-bit colours; sh_bmp_read.cpp).
// Returns a bitmap handle, 0 for a bad image. The headers' sizes are
// trusted no further than the bytes that are there: a short tail of the
// pixel data, and pixels that run-length codes skip, read as index 0 (opaque
// black in a 32-bit picture); pixel data much shorter than the headers claim
// is refused before the picture is allocated.
Handle LoadBitmapFromBmp(const unsigned char* data, std::size_t size);
// A BMP or PNG file image, told by its first bytes; 0 with the reason in
// `why` (which may be null).
Handle LoadBitmapFromMemory(const unsigned char* data, std::size_t size, std::string* why);
// Frees it; the handle goes stale. Unknown handles are ignored.
void DeleteBitmap(Handle bitmap);

}  // namespace pf
