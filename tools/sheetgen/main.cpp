// sheetgen OUT.bmp: draws the demo's sprite sheet and writes it as a BMP.
// Run by hand when the drawing changes; blitshow/sheet.bmp is its output.
// SPDX-License-Identifier: Zlib
#include <cstdio>

#include "sheet_draw.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sheetgen OUT.bmp\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = sheet::Encode(sheet::Draw());
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "sheetgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
