/* Palette animation on a 320 x 240 picture (the window shows it scaled up):
 * the picture is drawn once, and only the palette moves. It fades in from
 * black, cycles a rainbow through 254 entries, and fades out on Esc or the
 * window's Close before it quits.
 *   cc palette.c $(pkg-config --cflags --libs zelv) -lm -o palette && ./palette
 * SPDX-License-Identifier: Zlib */
#include <math.h>
#include <stdio.h>
#include <zelv/zelv_api.h>

enum { kWidth = 320, kHeight = 240, kFirst = 1, kCount = 254, kFadeMs = 600 };

/* Entry i of a rainbow of kCount entries, turned on by `shift`. */
static ZVPaletteEntry Rainbow(int i, int shift) {
  const double a = 6.283185307179586 * ((i + shift) % kCount) / kCount;
  ZVPaletteEntry e = {(uint8_t)(127.5 + 127.5 * cos(a)), (uint8_t)(127.5 + 127.5 * cos(a - 2.094)),
                      (uint8_t)(127.5 + 127.5 * cos(a + 2.094)), 0};
  return e;
}

int main(void) {
  if (ZVInitWindow("Palette", ZV_WINDOWED, kWidth, kHeight) < 0) {
    fprintf(stderr, "palette: %s\n", ZVGetError());
    return 1;
  }
  /* Rings about the centre, each index one colour of the cycle, drawn once
     on surface 0, which is never lost: no ZVRestore is needed. */
  int32_t pitch = 0;
  uint8_t* pixels = ZVGetSurfacePtr(0, NULL, NULL, &pitch);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double r = 8 + hypot(x - kWidth / 2, y - kHeight / 2) + 8 * sin(x / 13.0); /* >= 0 */
      pixels[y * pitch + x] = (uint8_t)(kFirst + (int)(r * 3) % kCount);
    }
  }
  const uint32_t start = ZVGetTicks();
  uint32_t leaving = 0; /* when the fade-out began; 0 while running */
  ZVSetFrameRate(60);
  for (int frame = 0;; ++frame) {
    ZVEvent event;
    while (ZVPollEvent(&event)) {
      const int esc = event.type == ZV_EVENT_KEY_DOWN && event.key == ZV_KEY_ESCAPE;
      if ((esc || event.type == ZV_EVENT_QUIT) && !leaving) leaving = ZVGetTicks();
    }
    const uint32_t now = ZVGetTicks();
    double level = (now - start) / (double)kFadeMs; /* fade in */
    if (leaving) level = 1.0 - (now - leaving) / (double)kFadeMs;
    if (level < 0) break;
    if (level > 1) level = 1;
    ZVPaletteEntry entries[kCount];
    for (int i = 0; i < kCount; ++i) {
      entries[i] = Rainbow(i, frame);
      entries[i].red = (uint8_t)(entries[i].red * level);
      entries[i].green = (uint8_t)(entries[i].green * level);
      entries[i].blue = (uint8_t)(entries[i].blue * level);
    }
    ZVSetPaletteEntries(entries, kFirst, kCount);
    ZVUpdate(0);
  }
  ZVEnd();
  return 0;
}
