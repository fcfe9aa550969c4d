/* An indexed PNG drawn with its own palette, and a screenshot saved on a
 * key: S writes the frame as screenshot.png (and screenshot.bmp) beside the
 * program; Esc or the window's Close quits. Run it from its folder: it loads
 * ball.png there.
 *   cc picture.c $(pkg-config --cflags --libs zelv) -o picture && ./picture
 * SPDX-License-Identifier: Zlib */
#include <stdio.h>
#include <zelv/zelv_api.h>

enum { kWidth = 640, kHeight = 480, kBall = 1 };

static int Fail(const char* what) {
  fprintf(stderr, "picture: %s: %s\n", what, ZVGetError());
  ZVEnd();
  return 1;
}

int main(void) {
  if (ZVInitWindow("Picture", ZV_WINDOWED, kWidth, kHeight) < 0) return Fail("no window");
  int32_t w = 0, h = 0;
  const intptr_t bitmap = ZVLoadBitmap("ball.png", &w, &h);
  if (bitmap < 0) return Fail("no ball.png");
  /* The picture's colours become the palette: its indices, and so its
   * transparent colour's index, stay as they are in the file. */
  int32_t key = -1;
  if (ZVUseBitmapPalette(bitmap) < 0 || ZVGetBitmapPalette(bitmap, NULL, &key) < 0)
    return Fail("no palette in ball.png");
  if (ZVCreateSprite(kBall, bitmap, w, h) < 0) return Fail("no sprite");
  ZVFreeBitmap(bitmap);
  if (key >= 0) ZVSetColorKey(kBall, key);

  int frame = 0;
  while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) {
    ZVClear(0, 0x663300, 0); /* dark blue, the nearest entry of the picture's palette */
    for (int row = 0; row < 6; ++row) {
      for (int col = 0; col < 8; ++col) {
        const int x = col * 80 + 24 + (row % 2) * 20 + (frame + row * 8) % 40 - 20;
        ZVBitBlt(0, x, row * 80 + 24, w, h, kBall, 0, 0, 0); /* flags 0: keyed */
      }
    }
    if (ZVKeyDown(ZV_KEY_S)) {
      /* The frame as drawn so far, with the palette in force. */
      if (ZVSaveSurface(0, "screenshot.png", ZV_PICTURE_PNG) < 0 ||
          ZVSaveSurface(0, "screenshot.bmp", ZV_PICTURE_BMP) < 0)
        return Fail("no screenshot");
      printf("picture: saved screenshot.png and screenshot.bmp\n");
      fflush(stdout);
    }
    ZVUpdate(0); /* also runs the window's events */
    ZVDelay(16);
    ++frame;
  }
  ZVEnd();
  return 0;
}
