// Fuzz entry point for the palette file loader behind ZVSetPalette: any
// bytes as the file. A refusal must leave the palette as it was; an accepted
// file must set exactly the entries at bytes 54-1077.
// SPDX-License-Identifier: Zlib
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zelv_api.h"

namespace {

// One scratch file per process, removed at exit.
const std::string& ScratchPath() {
  static const std::string path = [] {
    char name[] = "/tmp/zelv-fuzz-palette-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(ScratchPath().c_str()); });
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = ZVInit(1, 0) == ZV_OK;
  if (!started) std::abort();
  std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
  std::array<ZVPaletteEntry, 256> before{}, after{};
  ZVGetPaletteEntries(before.data(), 0, 256);
  const int32_t result = ZVSetPalette(ScratchPath().c_str());
  ZVGetPaletteEntries(after.data(), 0, 256);
  if (result < 0) {
    if (std::memcmp(before.data(), after.data(), sizeof before) != 0) std::abort();
    return 0;
  }
  if (size < 1078) std::abort();
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = data + 54 + 4 * i;
    if (after[i].red != e[2] || after[i].green != e[1] || after[i].blue != e[0]) std::abort();
  }
  return 0;
}
