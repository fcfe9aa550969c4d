/* The peer benchmark's frame through SDL2: an 8-bit back buffer surface,
 * SDL_FillRect, opaque tile blits under a clip rectangle, colour-keyed ball
 * blits. Run by bench/peers/run. Modes:
 *   window, full  the window surface (over MIT-SHM; the hint keeps SDL from
 *                 putting a renderer behind it): the back buffer is blitted
 *                 into it, scaled 2x into the centre in full screen, and only
 *                 the picture's rectangle is updated
 *   texture-window, texture-full  the software renderer: the back buffer
 *                 converted into a streaming texture, copied and presented
 *   render        drawing only, no window
 * SPDX-License-Identifier: Zlib */
#include <SDL.h>

#include "scene.h"

static SDL_Surface* screen8;
static SDL_Surface* ball;
static SDL_Surface* tile;

static void die(const char* what) {
  fprintf(stderr, "%s: %s\n", what, SDL_GetError());
  exit(1);
}

static SDL_Surface* indexed(int w, int h, SDL_Palette* palette) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
  if (!s || SDL_SetSurfacePalette(s, palette) != 0) die("8-bit surface");
  return s;
}

static void load_scene(void) {
  uint8_t rgb[256][3];
  scene_palette(rgb);
  SDL_Color colors[256];
  for (int i = 0; i < 256; ++i) colors[i] = (SDL_Color){rgb[i][0], rgb[i][1], rgb[i][2], 255};
  SDL_Palette* palette = SDL_AllocPalette(256);
  SDL_SetPaletteColors(palette, colors, 0, 256);
  screen8 = indexed(SCENE_W, SCENE_H, palette);
  ball = indexed(SCENE_TILE, SCENE_TILE, palette);
  tile = indexed(SCENE_TILE, SCENE_TILE, palette);
  uint8_t sheet[SCENE_SHEET_H * SCENE_SHEET_W];
  scene_sheet(sheet);
  for (int y = 0; y < SCENE_TILE; ++y) {
    memcpy((uint8_t*)ball->pixels + y * ball->pitch, sheet + y * SCENE_SHEET_W, SCENE_TILE);
    memcpy((uint8_t*)tile->pixels + y * tile->pitch, sheet + y * SCENE_SHEET_W + 32, SCENE_TILE);
  }
  SDL_SetColorKey(ball, SDL_TRUE, SCENE_KEY);
}

static void draw(const Scene* s) {
  SDL_FillRect(screen8, NULL, 0);
  const SDL_Rect clip = {s->clip[0], s->clip[1], s->clip[2] - s->clip[0], s->clip[3] - s->clip[1]};
  SDL_SetClipRect(screen8, &clip);
  SCENE_FOR_EACH_TILE(s, x, y) {
    SDL_Rect at = {x, y, 0, 0};
    SDL_BlitSurface(tile, NULL, screen8, &at);
  }
  SDL_SetClipRect(screen8, NULL);
  for (int i = 0; i < SCENE_SPRITES; ++i) {
    SDL_Rect at = {s->bx[i], s->by[i], 0, 0};
    SDL_BlitSurface(ball, NULL, screen8, &at);
  }
}

/* The picture's place: the whole 640 x 480 window, or 2x in the centre. */
static SDL_Rect picture_rect(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  int n = w / SCENE_W < h / SCENE_H ? w / SCENE_W : h / SCENE_H;
  if (n < 1) n = 1;
  return (SDL_Rect){(w - SCENE_W * n) / 2, (h - SCENE_H * n) / 2, SCENE_W * n, SCENE_H * n};
}

int main(int argc, char** argv) {
  const SceneArgs args = scene_args(argc, argv, "window|full|texture-window|texture-full|render");
  const int render_only = strcmp(args.mode, "render") == 0;
  const int full = strstr(args.mode, "full") != NULL;
  const int texture = strncmp(args.mode, "texture", 7) == 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(render_only ? 0 : SDL_INIT_VIDEO) != 0) die("SDL_Init");
  load_scene();
  SDL_Window* window = NULL;
  SDL_Surface* surface = NULL; /* the window surface */
  SDL_Surface* staging = NULL; /* full-screen surface path: the 32-bit copy to scale */
  SDL_Renderer* renderer = NULL;
  SDL_Texture* streaming = NULL;
  SDL_Rect where = {0, 0, SCENE_W, SCENE_H};
  if (!render_only) {
    window =
        SDL_CreateWindow("peer", 0, 0, SCENE_W, SCENE_H, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!window) die("SDL_CreateWindow");
    for (SDL_Event e; SDL_PollEvent(&e);) {
    }
    where = picture_rect(window);
    if (texture) {
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      streaming = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    SCENE_W, SCENE_H);
      if (!renderer || !streaming) die("software renderer");
    } else {
      surface = SDL_GetWindowSurface(window);
      if (!surface) die("SDL_GetWindowSurface");
      SDL_FillRect(surface, NULL, 0);
      SDL_UpdateWindowSurface(window);
      if (full)
        staging = SDL_CreateRGBSurfaceWithFormat(0, SCENE_W, SCENE_H, 32, surface->format->format);
    }
  }
  Scene scene;
  scene_start(&scene);
  SceneClock clock = {0, 0.0, args.seconds};
  do {
    scene_step(&scene);
    draw(&scene);
    if (render_only) continue;
    for (SDL_Event e; SDL_PollEvent(&e);) {
    }
    if (texture) {
      void* pixels;
      int pitch;
      SDL_LockTexture(streaming, NULL, &pixels, &pitch);
      SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(pixels, SCENE_W, SCENE_H, 32, pitch,
                                                               SDL_PIXELFORMAT_XRGB8888);
      SDL_BlitSurface(screen8, NULL, target, NULL);
      SDL_FreeSurface(target);
      SDL_UnlockTexture(streaming);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, streaming, NULL, &where);
      SDL_RenderPresent(renderer);
    } else {
      if (staging) {
        SDL_BlitSurface(screen8, NULL, staging, NULL);
        SDL_BlitScaled(staging, NULL, surface, &where);
      } else {
        SDL_BlitSurface(screen8, NULL, surface, &where);
      }
      SDL_UpdateWindowSurfaceRects(window, &where, 1);
    }
  } while (scene_tick(&clock));
  SDL_Quit();
  return 0;
}
