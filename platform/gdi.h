// The GDI-like text layer, libzgdi.so: fonts through fontconfig and FreeType,
// Shift-JIS text drawn without anti-aliasing on 8-bit surfaces.
// The programs reach the seven drawing routines by name (binding/gdi_routines.inc);
// the graphics library makes and frees device contexts with ZgCreateSurfaceDC
// and ZgDeleteSurfaceDC. Every handle is checked; a stale or foreign one fails.
#pragma once

#include <cstdint>

extern "C" {

// A device context that draws on an 8-bit surface. `palette` is 256 entries
// of red, green, blue, flags, read at each drawing call, so colours always
// match the palette in force. Returns 0 on failure.
std::intptr_t ZgCreateSurfaceDC(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                const uint8_t* palette);
int32_t ZgDeleteSurfaceDC(std::intptr_t dc);

std::intptr_t CreateFontA(int32_t height, int32_t width, int32_t escapement, int32_t orientation,
                          int32_t weight, uint32_t italic, uint32_t underline, uint32_t strike_out,
                          uint32_t charset, uint32_t out_precision, uint32_t clip_precision,
                          uint32_t quality, uint32_t pitch_and_family, const char* face);
std::intptr_t SelectObject(std::intptr_t dc, std::intptr_t object);
int32_t DeleteObject(std::intptr_t object);
int32_t SetBkMode(std::intptr_t dc, int32_t mode);  // 1 transparent, 2 opaque
uint32_t SetBkColor(std::intptr_t dc, uint32_t rgb);
uint32_t SetTextColor(std::intptr_t dc, uint32_t rgb);
int32_t TextOutA(std::intptr_t dc, int32_t x, int32_t y, const char* text, int32_t count);

}  // extern "C"
