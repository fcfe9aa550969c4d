/* The peer benchmark's upper bound: XShmPutImage of a prepared picture and
 * nothing else, two images with one put in flight (xshm.h). Run by
 * bench/peers/run; modes window (640 x 480) and full (the scaled picture
 * on a full-screen window).
 * SPDX-License-Identifier: Zlib */
#include "xshm.h"

int main(int argc, char** argv) {
  const SceneArgs args = scene_args(argc, argv, "window|full");
  Shm x;
  shm_open(&x, strcmp(args.mode, "full") == 0);
  for (int i = 0; i < 2; ++i) {
    uint32_t* p = shm_acquire(&x, i);
    for (int k = 0; k < shm_pitch(&x) * x.height; ++k) p[k] = 0x102030u * (uint32_t)(k % 7);
  }
  SceneClock clock = {0, 0.0, args.seconds};
  int i = 0;
  do {
    shm_acquire(&x, i);
    shm_put(&x, i);
    i ^= 1;
  } while (scene_tick(&clock));
  return 0;
}
