/* A small game of paddle and bricks, drawn with the shapes: the mouse, or
 * Left and Right (A and D), moves the paddle; a click or Space serves; F11
 * or Alt+Enter switches to full screen and back, and the window can be
 * sized. Esc or the window's Close quits. Until the mouse or a key moves,
 * the paddle plays by itself.
 *   cc bricks.c $(pkg-config --cflags --libs zelv) -o bricks && ./bricks
 * SPDX-License-Identifier: Zlib */
#include <stdio.h>
#include <stdlib.h>
#include <zelv/zelv_api.h>

/* The picture, scaled up by the window; the wall of bricks; the paddle;
   the ball, its places kept in 1/16 pixel. */
enum { kWidth = 320, kHeight = 240 };
enum { kCols = 10, kRows = 5, kBrickW = 30, kBrickH = 10, kWallX = 10, kWallY = 30 };
enum { kPaddleW = 40, kPaddleH = 7, kPaddleY = 220, kPaddleStep = 4 };
enum { kBallR = 3, kBalls = 3, kOne = 16 };

struct Game {
  int bricks[kRows][kCols]; /* 1 while standing */
  int standing, score, balls;
  int paddle;       /* its left edge */
  int served;       /* 0: the ball waits on the paddle */
  int x, y, vx, vy; /* the ball's centre and speed, in 1/16 pixel */
  int player;       /* 1: the keys move the paddle, 2: the mouse */
  int32_t row_colour[kRows], background, white, grey, yellow;
};

static void NewWall(struct Game* g) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) g->bricks[r][c] = 1;
  g->standing = kRows * kCols;
}

static void Serve(struct Game* g) {
  g->served = 1;
  g->vx = (rand() % 2 ? 1 : -1) * (12 + rand() % 12);
  g->vy = -36;
}

/* The brick under the point (px, py) in pixels, or null. */
static int* BrickAt(struct Game* g, int px, int py) {
  if (px < kWallX || py < kWallY) return NULL;
  const int c = (px - kWallX) / kBrickW, r = (py - kWallY) / kBrickH;
  if (c >= kCols || r >= kRows || !g->bricks[r][c]) return NULL;
  return &g->bricks[r][c];
}

/* Knocks out the brick at the ball's leading edge, if any: 1 when one fell. */
static int Hit(struct Game* g, int px, int py) {
  int* brick = BrickAt(g, px, py);
  if (!brick) return 0;
  *brick = 0;
  --g->standing;
  g->score += 10;
  return 1;
}

static void Step(struct Game* g) {
  /* The paddle: the player's keys, or it follows the ball. */
  if (g->player == 2) {
    int32_t x;
    ZVGetMouseState(&x, NULL); /* picture pixels, whatever the window's size */
    g->paddle = x - kPaddleW / 2;
  } else if (g->player == 1) {
    if (ZVKeyDown(ZV_KEY_LEFT) || ZVKeyDown(ZV_KEY_A)) g->paddle -= kPaddleStep;
    if (ZVKeyDown(ZV_KEY_RIGHT) || ZVKeyDown(ZV_KEY_D)) g->paddle += kPaddleStep;
  } else {
    const int aim = g->x / kOne - kPaddleW / 2 + (g->vx > 0 ? 6 : -6);
    g->paddle += aim > g->paddle ? kPaddleStep : aim < g->paddle ? -kPaddleStep : 0;
  }
  if (g->paddle < 0) g->paddle = 0;
  if (g->paddle > kWidth - kPaddleW) g->paddle = kWidth - kPaddleW;
  if (!g->served) { /* the ball rides on the paddle */
    g->x = (g->paddle + kPaddleW / 2) * kOne;
    g->y = (kPaddleY - kBallR - 1) * kOne;
    if (g->player) return;
    Serve(g);
  }
  /* Across, then down, each undone and turned back where it hits. */
  g->x += g->vx;
  const int px = g->x / kOne, py = g->y / kOne;
  if (px - kBallR < 0 || px + kBallR >= kWidth || Hit(g, px + (g->vx > 0 ? kBallR : -kBallR), py)) {
    g->x -= g->vx;
    g->vx = -g->vx;
  }
  g->y += g->vy;
  const int qx = g->x / kOne, qy = g->y / kOne;
  if (qy - kBallR < 0 || Hit(g, qx, qy + (g->vy > 0 ? kBallR : -kBallR))) {
    g->y -= g->vy;
    g->vy = -g->vy;
  }
  /* The paddle sends the ball back, steeper towards its ends. */
  if (g->vy > 0 && qy + kBallR >= kPaddleY && qy < kPaddleY + kPaddleH &&
      qx >= g->paddle - kBallR && qx < g->paddle + kPaddleW + kBallR) {
    g->vy = -g->vy;
    g->vx = (qx - (g->paddle + kPaddleW / 2)) * 2;
  }
  if (qy - kBallR >= kHeight) { /* lost */
    g->served = 0;
    if (--g->balls == 0) {
      g->balls = kBalls;
      g->score = 0;
      NewWall(g);
    }
  }
  if (g->standing == 0) {
    NewWall(g);
    g->served = 0;
  }
}

static void Draw(const struct Game* g) {
  ZVFillMemory(0, g->background);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      if (!g->bricks[r][c]) continue;
      const int x = kWallX + c * kBrickW, y = kWallY + r * kBrickH;
      ZVFillRect(0, x, y, kBrickW, kBrickH, g->row_colour[r]);
      ZVDrawRect(0, x, y, kBrickW, kBrickH, g->background); /* the joints */
    }
  }
  /* The paddle, rounded at both ends. */
  const int r = kPaddleH / 2;
  ZVFillRect(0, g->paddle + r, kPaddleY, kPaddleW - 2 * r, kPaddleH, g->white);
  ZVFillCircle(0, g->paddle + r, kPaddleY + r, r, g->white);
  ZVFillCircle(0, g->paddle + kPaddleW - 1 - r, kPaddleY + r, r, g->white);
  ZVFillCircle(0, g->x / kOne, g->y / kOne, kBallR, g->yellow);
  if (!g->served) /* where Space sends it */
    ZVDrawLine(0, g->x / kOne, g->y / kOne, g->x / kOne + 12, g->y / kOne - 20, g->grey);
  ZVDrawLine(0, 0, kWallY - 4, kWidth - 1, kWallY - 4, g->grey);
  char line[64];
  snprintf(line, sizeof line, "Score %d", g->score);
  ZVDrawText(0, 6, 6, line, g->white, NULL, 14);
  for (int i = 0; i < g->balls; ++i) ZVFillCircle(0, kWidth - 10 - 10 * i, 13, kBallR, g->yellow);
}

int main(void) {
  ZVSetWindowResizable(1); /* the picture takes the largest whole factor */
  if (ZVInitWindow("Bricks", ZV_WINDOWED, kWidth, kHeight) < 0) {
    fprintf(stderr, "bricks: %s\n", ZVGetError());
    return 1;
  }
  struct Game g = {0};
  /* Colour values (ZV_RGB) made palette indices once: the shapes take indices. */
  const int32_t rows[kRows] = {ZV_RGB(255, 0, 0), ZV_RGB(255, 153, 0), ZV_RGB(255, 255, 0),
                               ZV_RGB(0, 255, 0), ZV_RGB(0, 255, 255)};
  for (int r = 0; r < kRows; ++r) g.row_colour[r] = ZVColorMatch(rows[r]);
  g.background = ZVColorMatch(ZV_RGB(0, 0, 128));
  g.white = ZVColorMatch(ZV_RGB(255, 255, 255));
  g.grey = ZVColorMatch(ZV_RGB(128, 128, 128));
  g.yellow = ZVColorMatch(ZV_RGB(255, 255, 153));
  g.paddle = (kWidth - kPaddleW) / 2;
  g.balls = kBalls;
  NewWall(&g);
  srand(25);

  /* Everything is drawn anew on surface 0 each frame, which is never lost:
     no ZVRestore is needed. */
  ZVShowCursor(0);    /* the paddle is the pointer */
  ZVSetFrameRate(60); /* each ZVUpdate waits for its sixtieth of a second */
  while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) {
    ZVEvent event;
    while (ZVPollEvent(&event)) {
      if (event.type == ZV_EVENT_MOUSE_MOTION) {
        g.player = 2;
      } else if (event.type == ZV_EVENT_BUTTON_DOWN && event.button == ZV_BUTTON_LEFT) {
        g.player = 2;
        if (!g.served) Serve(&g);
      } else if (event.type == ZV_EVENT_KEY_DOWN && event.key == ZV_KEY_F11) {
        ZVSetFullScreen(!ZVIsFullScreen());
      } else if (event.type == ZV_EVENT_KEY_DOWN && event.key != ZV_KEY_ESCAPE &&
                 event.key != ZV_KEY_ALT && event.key != ZV_KEY_ENTER) {
        g.player = 1;
        if (event.key == ZV_KEY_SPACE && !g.served) Serve(&g);
      }
    }
    Step(&g);
    Draw(&g);
    ZVUpdate(0);
  }
  ZVEnd();
  return 0;
}
