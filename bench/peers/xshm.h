/* A bare Xlib window with two MIT-SHM images of the picture's size and one
 * put in flight: the image of frame N is put, and an image is written again
 * only after the server has said it finished with it. Used by the two
 * yardsticks of the peer benchmark, own_frame.c and bare_put.c. In full
 * screen the window covers the screen and the picture is scaled by the
 * largest whole factor that fits, centred on the window's black background;
 * only the picture's rectangle is ever put.
 * SPDX-License-Identifier: Zlib */
#ifndef BENCH_PEERS_XSHM_H
#define BENCH_PEERS_XSHM_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "scene.h"

typedef struct Shm {
  Display* display;
  Window window;
  GC gc;
  int completion;                      /* the ShmCompletion event type */
  int scale, left, top, width, height; /* the picture on the window */
  XImage* image[2];
  XShmSegmentInfo segment[2];
  int busy[2];
} Shm;

static inline void shm_die(const char* what) {
  fprintf(stderr, "%s\n", what);
  exit(1);
}

static inline void shm_make_image(Shm* x, int i) {
  Visual* visual = DefaultVisual(x->display, DefaultScreen(x->display));
  XShmSegmentInfo* seg = &x->segment[i];
  x->image[i] = XShmCreateImage(x->display, visual, 24, ZPixmap, NULL, seg, (unsigned)x->width,
                                (unsigned)x->height);
  if (!x->image[i] || x->image[i]->bits_per_pixel != 32) shm_die("no 32-bit MIT-SHM image");
  seg->shmid =
      shmget(IPC_PRIVATE, (size_t)x->image[i]->bytes_per_line * x->height, IPC_CREAT | 0600);
  if (seg->shmid < 0) shm_die("shmget failed");
  seg->shmaddr = x->image[i]->data = shmat(seg->shmid, NULL, 0);
  seg->readOnly = False;
  if (!XShmAttach(x->display, seg)) shm_die("XShmAttach failed");
  XSync(x->display, False);
  shmctl(seg->shmid, IPC_RMID, NULL); /* freed once both sides detach */
}

static inline void shm_open(Shm* x, int full) {
  memset(x, 0, sizeof *x);
  x->display = XOpenDisplay(NULL);
  if (!x->display) shm_die("no X display");
  if (!XShmQueryExtension(x->display)) shm_die("no MIT-SHM");
  const int screen = DefaultScreen(x->display);
  const int sw = DisplayWidth(x->display, screen), sh = DisplayHeight(x->display, screen);
  const int ww = full ? sw : SCENE_W, wh = full ? sh : SCENE_H;
  x->scale = full ? (sw / SCENE_W < sh / SCENE_H ? sw / SCENE_W : sh / SCENE_H) : 1;
  if (x->scale < 1) x->scale = 1;
  x->width = SCENE_W * x->scale;
  x->height = SCENE_H * x->scale;
  x->left = (ww - x->width) / 2;
  x->top = (wh - x->height) / 2;
  XSetWindowAttributes attributes;
  attributes.background_pixel = BlackPixel(x->display, screen);
  attributes.override_redirect = full ? True : False;
  attributes.event_mask = StructureNotifyMask;
  x->window = XCreateWindow(x->display, RootWindow(x->display, screen), 0, 0, (unsigned)ww,
                            (unsigned)wh, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
  XStoreName(x->display, x->window, "peer");
  XMapWindow(x->display, x->window);
  for (XEvent e;;) {
    XNextEvent(x->display, &e);
    if (e.type == MapNotify) break;
  }
  x->gc = XCreateGC(x->display, x->window, 0, NULL);
  x->completion = XShmGetEventBase(x->display) + ShmCompletion;
  shm_make_image(x, 0);
  shm_make_image(x, 1);
}

/* Waits until the server is done with image i. */
static inline uint32_t* shm_acquire(Shm* x, int i) {
  while (x->busy[i]) {
    XEvent e;
    XNextEvent(x->display, &e);
    if (e.type != x->completion) continue;
    const ShmSeg seg = ((XShmCompletionEvent*)&e)->shmseg;
    for (int k = 0; k < 2; ++k) {
      if (x->segment[k].shmseg == seg) x->busy[k] = 0;
    }
  }
  return (uint32_t*)x->image[i]->data;
}

static inline void shm_put(Shm* x, int i) {
  XShmPutImage(x->display, x->window, x->gc, x->image[i], 0, 0, x->left, x->top, (unsigned)x->width,
               (unsigned)x->height, True);
  XFlush(x->display);
  x->busy[i] = 1;
}

static inline int shm_pitch(const Shm* x) {
  return x->image[0]->bytes_per_line / 4;
}

#endif
