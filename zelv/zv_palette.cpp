// The palette in force: the default one, palette files, entries in and out,
// colour matching. Called by the programs through the binding, and by the
// bitmap and clear code for nearest colours (the rule is sh_palette.h).
// SPDX-License-Identifier: Zlib
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "sh_files.h"
#include "zelv_api.h"
#include "zv_error.h"
#include "zv_state.h"

namespace zv {

void DefaultPalette(std::array<ZVPaletteEntry, 256>& palette) {
  static constexpr uint8_t kSystem[16][3] = {
      {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (int i = 0; i < 16; ++i) palette[i] = {kSystem[i][0], kSystem[i][1], kSystem[i][2], 0};
  for (int i = 0; i < 216; ++i) {
    const auto level = [](int step) { return static_cast<uint8_t>(51 * step); };
    palette[16 + i] = {level(i / 36), level(i / 6 % 6), level(i % 6), 0};
  }
  for (int i = 0; i < 24; ++i) {
    const auto grey = static_cast<uint8_t>(8 + 10 * i);
    palette[232 + i] = {grey, grey, grey, 0};
  }
}

namespace {

// A range of entries that lies wholly inside 0-255.
bool GoodRange(int32_t first, int32_t count) {
  return first >= 0 && first <= 255 && count >= 0 && count <= 256 - first;
}

}  // namespace

}  // namespace zv

using zv::Lib;

ZV_EXPORT int32_t ZVSetPalette(const char* path) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (!path) return ZV_ERR_BAD_ARGUMENT;
  // The palette file maker writes the entries right after a 54-byte header,
  // whatever that header claims; so do the headers of most 8-bit pictures.
  constexpr std::size_t kTableOffset = 54;
  constexpr std::size_t kNeeded = kTableOffset + 256 * 4;
  const std::string name = *path ? path : "\"\"";  // the path as the caller gave it
  std::vector<uint8_t> bytes;
  try {
    bytes = sh::ReadFileStart(path, kNeeded);
  } catch (const std::exception&) {
    return zv::FailFile(name);
  }
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
    return zv::Fail(ZV_ERR_BAD_FILE, name + ": not a BMP file");
  if (bytes.size() != kNeeded) {
    return zv::Fail(ZV_ERR_BAD_FILE, name + ": too short for a palette (" +
                                         std::to_string(bytes.size()) + " of " +
                                         std::to_string(kNeeded) + " bytes)");
  }
  const int bits_per_pixel = bytes[28] | (bytes[29] << 8);
  if (bits_per_pixel != 8) {
    return zv::Fail(ZV_ERR_BAD_FILE, name + ": not an 8-bit BMP file (" +
                                         std::to_string(bits_per_pixel) + " bits per pixel)");
  }
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = bytes.data() + kTableOffset + 4 * i;  // blue, green, red, reserved
    lib->palette[i] = {e[2], e[1], e[0], 0};
  }
  zv::PaletteChanged(*lib);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVColorMatch(int32_t rgb) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  lib->matched = zv::NearestIndex(lib->palette, static_cast<uint32_t>(rgb));
  return lib->matched;
}

ZV_EXPORT int32_t ZVGetPaletteEntries(ZVPaletteEntry* entries, int32_t first, int32_t count) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (!entries || !zv::GoodRange(first, count)) return ZV_ERR_BAD_ARGUMENT;
  std::memcpy(entries, lib->palette.data() + first, sizeof(ZVPaletteEntry) * count);
  return count;
}

ZV_EXPORT int32_t ZVSetPaletteEntries(const ZVPaletteEntry* entries, int32_t first, int32_t count) {
  zv::Library* lib = Lib();
  if (!lib) return ZV_ERR_NOT_INITIALISED;
  if (!entries || !zv::GoodRange(first, count)) return ZV_ERR_BAD_ARGUMENT;
  // memmove: a caller may hand back a slice of ZVGetPalettePtr's entries.
  std::memmove(lib->palette.data() + first, entries, sizeof(ZVPaletteEntry) * count);
  zv::PaletteChanged(*lib);
  return count;
}

ZV_EXPORT ZVPaletteEntry* ZVGetPalettePtr(void) {
  zv::Library* lib = Lib();
  return lib ? lib->palette.data() : nullptr;
}
