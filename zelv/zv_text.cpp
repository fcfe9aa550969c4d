// UTF-8 text for programs of one's own, through the text layer: drawn on a
// surface in one palette index over a transparent background, and measured.
// Called by such programs, any number of times a frame.
// SPDX-License-Identifier: Zlib
#include <string>

#include "zgdi_internal.h"
#include "zelv_api.h"
#include "zv_error.h"
#include "zv_state.h"

ZV_EXPORT int32_t ZVDrawText(int32_t surface, int32_t x, int32_t y, const char* text, int32_t index,
                             const char* face, int32_t size) {
  zv::Surface* s = nullptr;
  if (const int32_t bad = zv::CheckSurface(surface, s)) return bad;
  if (!text) return zv::Fail(ZV_ERR_BAD_ARGUMENT, "no text (a null pointer)");
  if (index < 0 || index > 255) return zv::FailIndex(index);
  if (size < 1 || size > kMaxTextSize) {
    return zv::Fail(ZV_ERR_BAD_ARGUMENT, "text size " + std::to_string(size) + " is not 1 to " +
                                             std::to_string(kMaxTextSize) + " pixels");
  }
  // The text layer clips to what it is given: the clip rectangle, as for
  // every drawing routine of the library.
  const zv::Rect& clip = s->clip;
  uint8_t* origin = clip.Empty() ? nullptr : s->Row(clip.top) + clip.left;
  const int32_t width = clip.Empty() ? 0 : clip.right - clip.left;
  const int32_t height = clip.Empty() ? 0 : clip.bottom - clip.top;
  int32_t drawn;
  if (origin) {
    drawn = ZgdiDrawTextUtf8(origin, width, height, s->pitch, x - clip.left, y - clip.top, text,
                           static_cast<uint8_t>(index), face, size);
  } else {
    drawn = ZgdiDrawTextUtf8(nullptr, 0, 0, 0, 0, 0, text, 0, face, size);
  }
  if (drawn < 0) return zv::Fail(ZV_ERR_BAD_ARGUMENT, "no face can be opened");
  return drawn;
}

ZV_EXPORT int32_t ZVTextWidth(const char* text, const char* face, int32_t size) {
  if (!text || size < 1 || size > kMaxTextSize) return ZV_ERR_BAD_ARGUMENT;
  const int32_t width = ZgdiDrawTextUtf8(nullptr, 0, 0, 0, 0, 0, text, 0, face, size);
  if (width < 0) return zv::Fail(ZV_ERR_BAD_ARGUMENT, "no face can be opened");
  return width;
}
