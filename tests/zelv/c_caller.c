// A C program that includes zelv_api.h (and zgdi.h) and links libzelv.so, so the public
// header stays valid C: it builds under -std=c11 -pedantic and its calls
// reach the library. Exits 0 when every check holds. Run by CTest.
// SPDX-License-Identifier: Zlib
#include <stdio.h>

#include "zelv_api.h"
#include "zgdi.h"

// ZV_RGB is a constant expression in C as in C++: red in the low byte, each
// part taken modulo 256.
_Static_assert(ZV_RGB(255, 0, 0) == 0x0000FF, "red in the low byte");
_Static_assert(ZV_RGB(0x12, 0x34, 0x56) == 0x563412, "0x00BBGGRR");
_Static_assert(ZV_RGB(256, -1, 0) == 0x00FF00, "each part modulo 256");

int main(void) {
  ZVPaletteEntry entry = {1, 2, 3, 0};
  int failures = 0;
  if (ZVEnd() != ZV_ERR_NOT_INITIALISED) ++failures;
  if (ZVGetPaletteEntries(&entry, 0, 1) != ZV_ERR_NOT_INITIALISED) ++failures;
  if (ZVInit(1, 0) != ZV_OK) ++failures;
  if (ZVGetPaletteEntries(&entry, 15, 1) != 1 || entry.red != 255) ++failures;  // white
  if (ZVColorMatch(ZV_RGB(0, 0, 255)) != 12) ++failures;  // blue
  if (ZVFillRect(0, 1, 1, 2, 2, 12) != ZV_OK || ZVGetPixel(0, 2, 2) != 12) ++failures;
  if (ZVEnd() != ZV_OK) ++failures;
  if (ZVGetVersion() != ZV_VERSION) ++failures;
  if (ZVErrorString(ZV_ERR_BAD_FILE) == NULL) ++failures;
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  return failures ? 1 : 0;
}
