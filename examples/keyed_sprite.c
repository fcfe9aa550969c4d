/* An example of a program that uses libzelv.so from outside: it draws a
 * keyed sprite over a cleared back buffer and a word with the GDI-like text
 * routines, presents the frame headless and checks which pixels the key let
 * through and that the word left ink. Build it against an installed
 * tree with either
 *   cc keyed_sprite.c $(pkg-config --cflags --libs zelv) -o keyed_sprite
 *   cmake -S . -B build -DCMAKE_PREFIX_PATH=PREFIX && cmake --build build
 * SPDX-License-Identifier: Zlib */
#include <stdio.h>
#include <zelv/zelv_api.h>
#include <zelv/zgdi.h>

enum { kSprite = 1, kSize = 16, kX = 100, kY = 60, kKey = 0, kRing = 12 /* blue */ };

/* A 16 x 16 square of index kRing whose inner 8 x 8 is the key colour. */
static int DrawSprite(void) {
  int32_t width = 0, height = 0, pitch = 0;
  if (ZVCreateSurface(kSprite, kSize, kSize) < 0) return -1;
  uint8_t* pixels = ZVGetSurfacePtr(kSprite, &width, &height, &pitch);
  if (!pixels) return -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int inner = x >= 4 && x < 12 && y >= 4 && y < 12;
      pixels[y * pitch + x] = inner ? kKey : kRing;
    }
  }
  return ZVSetColorKey(kSprite, kKey);
}

int main(void) {
  /* Window 0: a headless display, the frame is made but not shown; with
     no window to hide, no surface is ever lost, so it needs no ZVRestore. */
  if (ZVInit(1, 0) < 0 || DrawSprite() < 0) {
    fprintf(stderr, "keyed_sprite: the library refused to start\n");
    return 1;
  }
  const int32_t background = ZVColorMatch(ZV_RGB(0, 255, 0)); /* lime, index 10 */
  ZVClear(0, ZV_RGB(0, 255, 0), 0);
  ZVBitBlt(0, kX, kY, kSize, kSize, kSprite, 0, 0, 0); /* flags 0: keyed */
  /* A word in white on the green, through a device context of surface 0. */
  const intptr_t dc = ZVGetDC(0);
  SetBkMode(dc, ZG_TRANSPARENT);
  SetTextColor(dc, ZV_RGB(255, 255, 255));
  const int32_t written = TextOutA(dc, kX, kY + 40, "Zelv", 4);
  ZVReleaseDC(0, dc);
  const int32_t presented = ZVUpdate(0);

  int32_t pitch = 0;
  const uint8_t* screen = ZVGetSurfacePtr(0, NULL, NULL, &pitch);
  const int edge = screen[kY * pitch + kX];
  const int hole = screen[(kY + 8) * pitch + kX + 8];
  int ink = 0; /* white pixels where the word went */
  for (int y = kY + 40; y < kY + 60; ++y) {
    for (int x = kX; x < kX + 60; ++x) ink += screen[y * pitch + x] == 15;
  }
  ZVEnd();

  printf("edge %d, hole %d, background %d, ink %d\n", edge, hole, background, ink);
  if (presented < 0 || edge != kRing || hole != background) {
    fprintf(stderr, "keyed_sprite: the sprite was not drawn as keyed\n");
    return 1;
  }
  if (dc == 0 || written != 1 || ink == 0) {
    fprintf(stderr, "keyed_sprite: the word left no ink\n");
    return 1;
  }
  printf("drew a keyed sprite and presented it\n");
  return 0;
}
