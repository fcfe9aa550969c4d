/* The peer benchmark's minimal program: the frame drawn by plain C loops
 * into its own 8-bit buffer, converted through the palette straight into
 * an MIT-SHM image (scaled by whole factors inside the conversion), only the
 * picture put, two images with one put in flight (xshm.h). Run by
 * bench/peers/run; modes window, full and render (drawing only, no X).
 * SPDX-License-Identifier: Zlib */
#include "xshm.h"

static uint8_t frame[SCENE_H][SCENE_W];
static uint8_t sheet[SCENE_SHEET_H][SCENE_SHEET_W];

/* Copies the w x h rectangle of the sheet at (sx, 0) to (x, y), clipped to
 * [l, r) x [t, b); keyed skips the key colour. */
static void blit(int x, int y, int sx, int l, int t, int r, int b, int keyed) {
  const int x0 = x > l ? x : l, y0 = y > t ? y : t;
  const int x1 = x + SCENE_TILE < r ? x + SCENE_TILE : r;
  const int y1 = y + SCENE_TILE < b ? y + SCENE_TILE : b;
  for (int row = y0; row < y1; ++row) {
    const uint8_t* s = &sheet[row - y][sx + x0 - x];
    uint8_t* d = &frame[row][x0];
    if (!keyed) {
      if (x1 > x0) memcpy(d, s, (size_t)(x1 - x0));
      continue;
    }
    /* A select rather than a branch: the compiler turns it into vector blends. */
    for (int k = 0; k < x1 - x0; ++k) d[k] = s[k] == SCENE_KEY ? d[k] : s[k];
  }
}

static void draw(const Scene* s) {
  memset(frame, 0, sizeof frame);
  SCENE_FOR_EACH_TILE(s, x, y) {
    blit(x, y, 32, s->clip[0], s->clip[1], s->clip[2], s->clip[3], 0);
  }
  for (int i = 0; i < SCENE_SPRITES; ++i) blit(s->bx[i], s->by[i], 0, 0, 0, SCENE_W, SCENE_H, 1);
}

/* Each pixel stored n times, each row written n times. */
static void convert(uint32_t* dst, int pitch, int n, const uint32_t* table) {
  for (int y = 0; y < SCENE_H; ++y) {
    uint32_t* d = dst + (size_t)y * n * pitch;
    for (int x = 0; x < SCENE_W; ++x) {
      const uint32_t c = table[frame[y][x]];
      for (int k = 0; k < n; ++k) d[x * n + k] = c;
    }
    for (int k = 1; k < n; ++k) memcpy(d + (size_t)k * pitch, d, (size_t)SCENE_W * n * 4);
  }
}

int main(int argc, char** argv) {
  const SceneArgs args = scene_args(argc, argv, "window|full|render");
  const int render_only = strcmp(args.mode, "render") == 0;
  scene_sheet(&sheet[0][0]);
  uint8_t rgb[256][3];
  scene_palette(rgb);
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = (uint32_t)rgb[i][0] << 16 | rgb[i][1] << 8 | rgb[i][2];
  Shm x;
  if (!render_only) shm_open(&x, strcmp(args.mode, "full") == 0);
  Scene scene;
  scene_start(&scene);
  SceneClock clock = {0, 0.0, args.seconds};
  int i = 0;
  do {
    scene_step(&scene);
    draw(&scene);
    if (render_only) continue;
    convert(shm_acquire(&x, i), shm_pitch(&x), x.scale, table);
    shm_put(&x, i);
    i ^= 1;
  } while (scene_tick(&clock));
  return 0;
}
