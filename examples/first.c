/* A first program: a sprite with a see-through hole, presented. */
#include <stdio.h>
#include <zelv/zelv_api.h>

int main(void) {
  int32_t width, height, pitch, result;
  uint8_t *pixels, red;

  /* Window 0: headless, the frame is made but not shown. */
  if (ZVInit(ZV_WINDOWED, 0) < 0) return 1;
  result = ZVSetPalette("test.pal");
  if (result < 0) /* the default palette stays */
    printf("%s: %s\n", ZVErrorString(result), ZVGetError());

  /* Surface 1: a red square around a hole of index 0, its key. */
  ZVCreateSurface(1, 16, 16);
  pixels = ZVGetSurfacePtr(1, &width, &height, &pitch);
  red = (uint8_t)ZVColorMatch(0x0000FF); /* 0x00BBGGRR */
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int hole = x >= 4 && x < 12 && y >= 4 && y < 12;
      pixels[y * pitch + x] = hole ? 0 : red;
    }
  }
  ZVSetColorKey(1, 0);

  ZVClear(0, 0x00FF00, 0);                  /* all green */
  ZVBitBlt(0, 100, 60, 16, 16, 1, 0, 0, 0); /* keyed copy */
  result = ZVUpdate(0);                     /* present */

  if (result < 0) printf("%s\n", ZVErrorString(result));
  pixels = ZVGetSurfacePtr(0, NULL, NULL, &pitch);
  pixels += 60 * pitch + 100; /* the sprite's top-left corner */
  printf("edge %d, hole %d\n", pixels[0], pixels[8 * pitch + 8]);
  ZVEnd();
  return result < 0;
}
