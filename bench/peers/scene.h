/* The one frame that every program of the peer benchmark draws, whatever
 * library it draws with: an 8-bit 640 x 480 back buffer cleared to index 0,
 * a scrolling grid of opaque 32 x 32 tiles under a clip rectangle that
 * shrinks and grows about the centre, and 300 bouncing 32 x 32 balls keyed
 * on index 0. Included by every bench/peers program (C and C++), so that
 * the sprite paths, clip rectangles and pictures are identical. Movement
 * follows the demo's small-sprite mode. */
#ifndef BENCH_PEERS_SCENE_H
#define BENCH_PEERS_SCENE_H

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum {
  SCENE_W = 640,
  SCENE_H = 480,
  SCENE_SPRITES = 300,
  SCENE_TILE = 32,
  SCENE_SHEET_W = 64, /* the ball at x 0, the tile at x 32 */
  SCENE_SHEET_H = 32,
  SCENE_KEY = 0 /* also the clear colour: the index 8-bit Allegro masks */
};

typedef struct Scene {
  float x[SCENE_SPRITES], y[SCENE_SPRITES], dx[SCENE_SPRITES], dy[SCENE_SPRITES];
  int scroll;      /* tile grid origin, -63..-1 on both axes */
  int inset, step; /* clip rectangle: inset from the left, its change per frame */
  int clip[4];     /* left, top, right, bottom (exclusive) for this frame */
  int bx[SCENE_SPRITES], by[SCENE_SPRITES]; /* ball positions for this frame */
  long frame;                               /* frames stepped since scene_start */
} Scene;

/* A fixed pseudo-random sequence, so that every program sees the same balls. */
static inline float scene_random(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return (float)(*state >> 8) * (1.0f / 16777216.0f);
}

static inline void scene_start(Scene* s) {
  uint32_t seed = 20261212u;
  for (int i = 0; i < SCENE_SPRITES; ++i) {
    const float speed = scene_random(&seed) * 5.0f + 3.0f;
    const double angle = scene_random(&seed) * 6.2831853;
    s->x[i] = 304.0f;
    s->y[i] = 228.0f;
    s->dx[i] = (float)(cos(angle) * speed);
    s->dy[i] = (float)(sin(angle) * speed);
  }
  s->scroll = 0;
  s->inset = 0;
  s->step = 2;
  s->frame = 0;
}

/* Advances one frame: scroll, clip rectangle, balls. */
static inline void scene_step(Scene* s) {
  ++s->frame;
  s->scroll = s->scroll + 1 >= 0 ? s->scroll + 1 - 64 : s->scroll + 1;
  s->inset += 2 * s->step;
  if (s->inset >= 318 || s->inset <= 0) s->step = -s->step;
  s->clip[0] = s->inset;
  s->clip[1] = (int)nearbyint(s->inset * 0.75);
  s->clip[2] = SCENE_W - s->inset;
  s->clip[3] = (int)nearbyint((SCENE_W - s->inset) * 0.75);
  for (int i = 0; i < SCENE_SPRITES; ++i) {
    s->x[i] += s->dx[i];
    s->y[i] += s->dy[i];
    if (s->x[i] < 0.0f || s->x[i] > 608.0f) {
      s->x[i] -= 2.0f * s->dx[i];
      s->dx[i] = -s->dx[i];
    }
    if (s->y[i] < 0.0f || s->y[i] > 448.0f) {
      s->y[i] -= 2.0f * s->dy[i];
      s->dy[i] = -s->dy[i];
    }
    s->bx[i] = (int)nearbyintf(s->x[i]);
    s->by[i] = (int)nearbyintf(s->y[i]);
  }
}

/* The sheet, 64 x 32 indices, rows 64 bytes apart: a ball of radius 14 on
 * the key colour at the left, a patterned tile (no key colour) at the right. */
static inline void scene_sheet(uint8_t* sheet) {
  for (int y = 0; y < SCENE_SHEET_H; ++y) {
    for (int x = 0; x < SCENE_SHEET_W; ++x) {
      const int dx = x - 15, dy = y - 15;
      uint8_t v;
      if (x < 32) {
        v = dx * dx + dy * dy <= 14 * 14 ? (uint8_t)(30 + (x + y) % 100) : (uint8_t)SCENE_KEY;
      } else {
        v = (uint8_t)(3 + (x + y) % 25);
      }
      sheet[y * SCENE_SHEET_W + x] = v;
    }
  }
}

/* 256 entries of red, green, blue; entry 0 is black. */
static inline void scene_palette(uint8_t rgb[256][3]) {
  for (int i = 0; i < 256; ++i) {
    rgb[i][0] = (uint8_t)(i * 7);
    rgb[i][1] = (uint8_t)(i * 3 + 40);
    rgb[i][2] = (uint8_t)(255 - i);
  }
  rgb[0][0] = rgb[0][1] = rgb[0][2] = 0;
}

/* The effects frame (mode "effects", drawing only): the back buffer
 * cleared, then balls turned about their centres, balls blended half and
 * half over what lies below, balls added to it, and balls through a
 * 256-entry remap table (scene_remap), in that order. Group g's ball i
 * stands where ball (SCENE_FIRST_g + i) % SCENE_SPRITES of the frame is. */
enum {
  SCENE_TURNED = 64,
  SCENE_HALVED = 100,
  SCENE_ADDED = 100,
  SCENE_REMAPPED = 100,
  SCENE_FIRST_TURNED = 0,
  SCENE_FIRST_HALVED = SCENE_FIRST_TURNED + SCENE_TURNED,
  SCENE_FIRST_ADDED = SCENE_FIRST_HALVED + SCENE_HALVED,
  SCENE_FIRST_REMAPPED = SCENE_FIRST_ADDED + SCENE_ADDED
};

/* Index of the ball that group ball i (from the group's first) stands on. */
static inline int scene_effect_ball(int first, int i) {
  return (first + i) % SCENE_SPRITES;
}

/* Angle of turned ball i in this frame, whole degrees clockwise 0-359: each
 * ball turns at its own speed, so that every frame has new angles. */
static inline int scene_angle(const Scene* s, int i) {
  return (int)((s->frame * (1 + i % 7) + i * 37) % 360);
}

/* The remap table of the effects frame. */
static inline void scene_remap(uint8_t table[256]) {
  for (int i = 0; i < 256; ++i) table[i] = (uint8_t)(255 - i);
}

/* Walks the tile positions of this frame; the caller clips each tile to
 * s->clip. */
#define SCENE_FOR_EACH_TILE(s, x, y)                       \
  for (int x = (s)->scroll; x <= SCENE_W; x += SCENE_TILE) \
    for (int y = (s)->scroll; y <= SCENE_H; y += SCENE_TILE)

static inline double scene_now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Command line of every peer program: MODE [SECONDS], MODE one of the
 * words of `modes` ("window|full|render"). */
typedef struct SceneArgs {
  const char* mode;
  double seconds;
} SceneArgs;

static inline SceneArgs scene_args(int argc, char** argv, const char* modes) {
  SceneArgs a = {argc > 1 ? argv[1] : "", argc > 2 ? atof(argv[2]) : 2.0};
  const size_t n = strlen(a.mode);
  const char* at = n ? strstr(modes, a.mode) : NULL;
  const int known = at && (at == modes || at[-1] == '|') && (at[n] == '|' || at[n] == 0);
  if (!known || argc > 3 || a.seconds <= 0) {
    fprintf(stderr, "usage: %s %s [SECONDS]\n", argv[0], modes);
    exit(2);
  }
  return a;
}

/* Counts frames: the first 20 warm up, then frames for `seconds`. Call once
 * per frame; returns 0 when the time is up, after printing the rate. */
typedef struct SceneClock {
  long frames;
  double start, seconds;
} SceneClock;

static inline int scene_tick(SceneClock* c) {
  ++c->frames;
  if (c->frames == 20) c->start = scene_now();
  if (c->frames <= 20) return 1;
  const double elapsed = scene_now() - c->start;
  if (elapsed < c->seconds) return 1;
  printf("%ld frames in %.3f s: %.1f frames per second\n", c->frames - 20, elapsed,
         (double)(c->frames - 20) / elapsed);
  fflush(stdout);
  return 0;
}

#endif
