/* Keyed sprites bouncing in a window of the library's own; Esc or the
 * window's Close quits. Run it from its folder: it loads ball.bmp there.
 *   cc sprites.c $(pkg-config --cflags --libs zelv) -o sprites && ./sprites
 * SPDX-License-Identifier: Zlib */
#include <stdio.h>
#include <stdlib.h>
#include <zelv/zelv_api.h>

enum { kWidth = 640, kHeight = 480, kCount = 48, kBall = 1 };

struct Sprite {
  int x, y, dx, dy;
};

static int Fail(const char* what) {
  fprintf(stderr, "sprites: %s: %s\n", what, ZVGetError());
  ZVEnd();
  return 1;
}

int main(void) {
  if (ZVInitWindow("Sprites", ZV_WINDOWED, kWidth, kHeight) < 0) return Fail("no window");
  /* An 8-bit BMP carries a palette: take it, then the picture. */
  if (ZVSetPalette("ball.bmp") < 0) return Fail("no palette");
  int32_t w = 0, h = 0;
  const intptr_t bitmap = ZVLoadBitmap("ball.bmp", &w, &h);
  if (bitmap < 0 || ZVCreateSprite(kBall, bitmap, w, h) < 0) return Fail("no ball");
  /* magenta shows what lies below */
  ZVSetColorKey(kBall, ZVColorMatch(ZV_RGB(255, 0, 255)));

  struct Sprite s[kCount];
  srand(19);
  for (int i = 0; i < kCount; ++i) {
    s[i] = (struct Sprite){rand() % (kWidth - w), rand() % (kHeight - h), 1 + rand() % 4,
                           1 + rand() % 4};
  }
  ZVSetFrameRate(60);
  while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) {
    /* The ball lives in video memory (the default): a minimised window
       loses it, and the bitmap kept for that draws it again. */
    if (ZVRestore() > 0) ZVCopyBitmap(kBall, bitmap);
    ZVClear(0, ZV_RGB(0, 51, 102), 0); /* dark blue */
    for (int i = 0; i < kCount; ++i) {
      s[i].x += s[i].dx;
      s[i].y += s[i].dy;
      if (s[i].x < 0 || s[i].x > kWidth - w) s[i].dx = -s[i].dx;
      if (s[i].y < 0 || s[i].y > kHeight - h) s[i].dy = -s[i].dy;
      ZVBitBlt(0, s[i].x, s[i].y, w, h, kBall, 0, 0, 0); /* flags 0: keyed */
    }
    ZVUpdate(0); /* waits for the frame's time; also runs the window's events */
  }
  ZVFreeBitmap(bitmap);
  ZVEnd();
  return 0;
}
