// A C program that includes zelv_api.h (and zelv_gdi.h) and links libzelv.so, so the public
// header stays valid C: it builds under -std=c11 -pedantic and its calls
// reach the library. Exits 0 when every check holds. Run by CTest.
#include <stdio.h>

#include "zelv_api.h"
#include "zelv_gdi.h"

int main(void) {
  ZVPaletteEntry entry = {1, 2, 3, 0};
  int failures = 0;
  if (ZVEnd() != ZV_ERR_NOT_INITIALISED) ++failures;
  if (ZVGetPaletteEntries(&entry, 0, 1) != ZV_ERR_NOT_INITIALISED) ++failures;
  if (ZVInit(1, 0) != ZV_OK) ++failures;
  if (ZVGetPaletteEntries(&entry, 15, 1) != 1 || entry.red != 255) ++failures;  // white
  if (ZVEnd() != ZV_OK) ++failures;
  if (ZVGetVersion() != ZV_VERSION) ++failures;
  if (ZVErrorString(ZV_ERR_BAD_FILE) == NULL) ++failures;
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  return failures ? 1 : 0;
}
