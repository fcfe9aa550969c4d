/* The peer benchmark's frame through Allegro 4 at 8-bit colour depth: a
 * memory back buffer, clear_bitmap, opaque tile blits under set_clip_rect,
 * the balls as RLE sprites (index 0 is Allegro's mask colour in 8 bits),
 * then blit to the screen; in full screen a screen-sized window and
 * stretch_blit 2x into its centre. Run by bench/peers/run; modes window,
 * full and render (drawing only, no window), and effects: scene.h's
 * effects frame, drawing only, with rotate_sprite, draw_trans_sprite over a
 * 50 % trans table and over an additive colour table, and draw_lit_sprite
 * through a map whose every row is the remap table; the three tables are
 * made once, before the first frame. */
#include <allegro.h>
#include <errno.h>

#include "scene.h"

static BITMAP* buffer;
static BITMAP* tile;
static RLE_SPRITE* ball;
static BITMAP* ball_bitmap;
static COLOR_MAP half_map, add_map, remap_map;

static void die(const char* what) {
  fprintf(stderr, "%s: %s\n", what, allegro_error);
  exit(1);
}

static void load_scene(void) {
  uint8_t rgb[256][3];
  scene_palette(rgb);
  PALETTE palette;
  for (int i = 0; i < 256; ++i) {
    palette[i].r = rgb[i][0] >> 2; /* Allegro's palette is 6 bits a channel */
    palette[i].g = rgb[i][1] >> 2;
    palette[i].b = rgb[i][2] >> 2;
  }
  set_palette(palette);
  uint8_t sheet[SCENE_SHEET_H * SCENE_SHEET_W];
  scene_sheet(sheet);
  ball_bitmap = create_bitmap_ex(8, SCENE_TILE, SCENE_TILE);
  tile = create_bitmap_ex(8, SCENE_TILE, SCENE_TILE);
  buffer = create_bitmap_ex(8, SCENE_W, SCENE_H);
  if (!ball_bitmap || !tile || !buffer) die("create_bitmap_ex");
  for (int y = 0; y < SCENE_TILE; ++y) {
    memcpy(ball_bitmap->line[y], sheet + y * SCENE_SHEET_W, SCENE_TILE);
    memcpy(tile->line[y], sheet + y * SCENE_SHEET_W + 32, SCENE_TILE);
  }
  ball = get_rle_sprite(ball_bitmap);
}

/* Each channel the sum of the two, at most 63 (6 bits a channel). */
static void add_colours(const PALETTE pal, int x, int y, RGB* rgb) {
  const int r = pal[x].r + pal[y].r, g = pal[x].g + pal[y].g, b = pal[x].b + pal[y].b;
  rgb->r = r > 63 ? 63 : r;
  rgb->g = g > 63 ? 63 : g;
  rgb->b = b > 63 ? 63 : b;
}

static void make_effect_tables(void) {
  PALETTE palette;
  get_palette(palette);
  create_trans_table(&half_map, palette, 128, 128, 128, NULL);
  create_color_table(&add_map, palette, add_colours, NULL);
  uint8_t remap[256];
  scene_remap(remap);
  for (int row = 0; row < PAL_SIZE; ++row) memcpy(remap_map.data[row], remap, sizeof remap);
}

static void draw_effects(const Scene* s) {
  clear_bitmap(buffer);
  for (int i = 0; i < SCENE_TURNED; ++i) {
    const int k = scene_effect_ball(SCENE_FIRST_TURNED, i);
    rotate_sprite(buffer, ball_bitmap, s->bx[k], s->by[k],
                  ftofix(scene_angle(s, i) * 256.0 / 360.0));
  }
  color_map = &half_map;
  for (int i = 0; i < SCENE_HALVED; ++i) {
    const int k = scene_effect_ball(SCENE_FIRST_HALVED, i);
    draw_trans_sprite(buffer, ball_bitmap, s->bx[k], s->by[k]);
  }
  color_map = &add_map;
  for (int i = 0; i < SCENE_ADDED; ++i) {
    const int k = scene_effect_ball(SCENE_FIRST_ADDED, i);
    draw_trans_sprite(buffer, ball_bitmap, s->bx[k], s->by[k]);
  }
  color_map = &remap_map;
  for (int i = 0; i < SCENE_REMAPPED; ++i) {
    const int k = scene_effect_ball(SCENE_FIRST_REMAPPED, i);
    draw_lit_sprite(buffer, ball_bitmap, s->bx[k], s->by[k], 0);
  }
}

static void draw(const Scene* s) {
  clear_bitmap(buffer);
  set_clip_rect(buffer, s->clip[0], s->clip[1], s->clip[2] - 1, s->clip[3] - 1);
  SCENE_FOR_EACH_TILE(s, x, y) blit(tile, buffer, 0, 0, x, y, SCENE_TILE, SCENE_TILE);
  set_clip_rect(buffer, 0, 0, SCENE_W - 1, SCENE_H - 1);
  for (int i = 0; i < SCENE_SPRITES; ++i) draw_rle_sprite(buffer, ball, s->bx[i], s->by[i]);
}

int main(int argc, char** argv) {
  const SceneArgs args = scene_args(argc, argv, "window|full|render|effects");
  const int effects = strcmp(args.mode, "effects") == 0;
  const int render_only = effects || strcmp(args.mode, "render") == 0;
  const int full = strcmp(args.mode, "full") == 0;
  /* Drawing alone needs no system driver, and so no display. */
  if (install_allegro(render_only ? SYSTEM_NONE : SYSTEM_AUTODETECT, &errno, atexit) != 0) {
    die("install_allegro");
  }
  set_color_depth(8);
  int sw = SCENE_W, sh = SCENE_H;
  if (full && get_desktop_resolution(&sw, &sh) != 0) die("get_desktop_resolution");
  if (!render_only && set_gfx_mode(GFX_AUTODETECT_WINDOWED, sw, sh, 0, 0) != 0) {
    die("set_gfx_mode");
  }
  load_scene();
  if (effects) make_effect_tables();
  const int n = sw / SCENE_W < sh / SCENE_H ? sw / SCENE_W : sh / SCENE_H;
  const int left = (sw - SCENE_W * n) / 2, top = (sh - SCENE_H * n) / 2;
  if (!render_only) clear_bitmap(screen);
  Scene scene;
  scene_start(&scene);
  SceneClock clock = {0, 0.0, args.seconds};
  do {
    scene_step(&scene);
    if (effects) {
      draw_effects(&scene);
      continue;
    }
    draw(&scene);
    if (render_only) continue;
    if (full) {
      stretch_blit(buffer, screen, 0, 0, SCENE_W, SCENE_H, left, top, SCENE_W * n, SCENE_H * n);
    } else {
      blit(buffer, screen, 0, 0, 0, 0, SCENE_W, SCENE_H);
    }
  } while (scene_tick(&clock));
  return 0;
}
END_OF_MAIN()
