/* A first program: a sprite with a hole crosses a window.
 * Esc or the window's Close quits.
 * SPDX-License-Identifier: Zlib */
#include <stdio.h>
#include <zelv/zelv_api.h>

int main(void) {
  int32_t width, height, pitch, x = 0;
  uint8_t *pixels, red;

  if (ZVInitWindow("First", ZV_WINDOWED, 640, 480) < 0) {
    fprintf(stderr, "first: %s\n", ZVGetError());
    return 1;
  }
  /* Surface 1: a red square around a hole of index 0, its key, kept in
     system memory so that hiding the window cannot lose it (no ZVRestore). */
  ZVSetMemoryMode(ZV_MEMORY_SYSTEM);
  ZVCreateSurface(1, 32, 32);
  pixels = ZVGetSurfacePtr(1, &width, &height, &pitch);
  red = (uint8_t)ZVColorMatch(ZV_RGB(255, 0, 0)); /* nearest palette index */
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < width; ++i) {
      int hole = i >= 8 && i < 24 && y >= 8 && y < 24;
      pixels[y * pitch + i] = hole ? 0 : red;
    }
  }
  ZVSetColorKey(1, 0);

  ZVSetFrameRate(60); /* each ZVUpdate waits for its sixtieth of a second */
  while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) {
    ZVClear(0, ZV_RGB(0, 255, 0), 0);        /* all green */
    ZVBitBlt(0, x, 224, 32, 32, 1, 0, 0, 0); /* keyed copy */
    x = (x + 2) % 640;
    ZVUpdate(0); /* present when due; runs the window's events */
  }
  ZVEnd(); /* closes the window */
  return 0;
}
