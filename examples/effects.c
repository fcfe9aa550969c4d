/* The effect blits in a window of the library's own: a ball turning, balls
 * blended half and half and added over stripes, a ball through a remap
 * table, and a line of UTF-8 text. Esc or the window's Close quits. Run it
 * from its folder: it loads ball.bmp there.
 *   cc effects.c $(pkg-config --cflags --libs zelv) -o effects && ./effects
 * SPDX-License-Identifier: Zlib */
#include <stdio.h>
#include <zelv/zelv_api.h>

enum { kWidth = 640, kHeight = 480, kBall = 1, kStripe = 2 };

int main(void) {
  if (ZVInitWindow("Effects", ZV_WINDOWED, kWidth, kHeight) < 0) {
    fprintf(stderr, "effects: %s\n", ZVGetError());
    return 1;
  }
  /* Surfaces made from here on keep their pixels when the window is
     hidden, so the loop needs no ZVRestore. */
  ZVSetMemoryMode(ZV_MEMORY_SYSTEM);
  int32_t w = 0, h = 0;
  const intptr_t bitmap = ZVLoadBitmap("ball.bmp", &w, &h);
  if (bitmap < 0 || ZVCreateSprite(kBall, bitmap, w, h) < 0) {
    fprintf(stderr, "effects: %s\n", ZVGetError());
    ZVEnd();
    return 1;
  }
  ZVFreeBitmap(bitmap);
  ZVSetColorKey(kBall, ZVColorMatch(ZV_RGB(255, 0, 255)));
  /* The remap table: every colour of the ball becomes its nearest grey. */
  ZVPaletteEntry palette[256];
  ZVGetPaletteEntries(palette, 0, 256);
  uint8_t grey[256];
  for (int i = 0; i < 256; ++i) {
    const int level = (palette[i].red * 30 + palette[i].green * 59 + palette[i].blue * 11) / 100;
    grey[i] = (uint8_t)ZVColorMatch(ZV_RGB(level, level, level));
  }
  const int32_t blue = ZVColorMatch(ZV_RGB(0, 0, 128)), green = ZVColorMatch(ZV_RGB(0, 128, 0));
  const int32_t white = ZVColorMatch(ZV_RGB(255, 255, 255));
  const int32_t yellow = ZVColorMatch(ZV_RGB(255, 255, 0));
  ZVCreateSurface(kStripe, kWidth, 32);
  ZVFillMemory(kStripe, green);
  /* The effect blits draw on surface 0 from here until ZVEffectEnd. */
  ZVEffectPrepare(0);
  ZVSetFrameRate(60);
  for (int angle = 0; !ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE); angle = (angle + 3) % 360) {
    ZVFillMemory(0, blue);
    for (int y = 0; y < kHeight; y += 64) ZVBitBlt(0, 0, y, kWidth, 32, kStripe, 0, 0, 1);
    ZVEffectRotateBlt(0, 80, 80, kBall, 0, 0, w, h, angle);
    for (int i = 0; i < 6; ++i) {
      ZVEffectHalfBlt(0, 200 + 40 * i, 100 + (i % 2) * 30, w, h, kBall, 0, 0);
      ZVEffectAddBlt(0, 200 + 40 * i, 240 + (i % 2) * 30, w, h, kBall, 0, 0);
    }
    ZVEffectTableBlt(0, 80, 240, w, h, kBall, 0, 0, grey);
    ZVDrawText(0, 40, 400, "Zelvane: café, Grüße, ½ + ½ = 1", white, NULL, 28);
    ZVDrawText(0, 40, 436, "Esc quits", yellow, "DejaVu Sans", 18);
    ZVUpdate(0);
  }
  ZVEffectEnd();
  ZVEnd();
  return 0;
}
