// The peer benchmark's frame (scene.h) through libzelv.so in a window of the
// platform layer, as the demo draws it without its text: run by
// bench/peers/run. Modes: window (640 x 480), full (full screen, the
// library's whole-factor scaling) and render (no window, no present); the
// modes window-palette and full-palette also change 254 palette entries
// every frame before the present, as the demo's palette animation does;
// effects draws scene.h's effects frame, drawing only, between
// ZVEffectPrepare and ZVEffectEnd as a program of the library would.
// window-host and full-host draw into a window of the library's own
// (ZVInitWindow), whose ZVUpdate also runs the window's events, as a
// program of one's own does. A run that presents ends with a line on
// stderr naming the present's stores as chosen (ZELV_PRESENT_STORES, or
// the timing of the first frames); ZELV_CPU sets the loops' level.
// SPDX-License-Identifier: Zlib
#include <cstdint>
#include <cstdio>
#include <string>

#include "pf_window.h"
#include "scene.h"
#include "zelv_api.h"
#include "zelv_scene.h"
#include "zelv_test.h"

namespace {

class FrameForm : public pf::Form {
 public:
  FrameForm() {
    SetCaption("zelv peer");
    SetClientArea(0, 0, 640 * pf::kTwipsPerPixel, 480 * pf::kTwipsPerPixel);
  }
};

void LoadScene(ZVPaletteEntry (&entries)[256]) {
  LoadSceneSheet(1);
  uint8_t rgb[256][3];
  scene_palette(rgb);
  for (int i = 0; i < 256; ++i) entries[i] = {rgb[i][0], rgb[i][1], rgb[i][2], 0};
  ZVSetPaletteEntries(entries, 0, 256);
}

// The demo's palette step: every entry but the last two drifts in colour.
void CyclePalette(ZVPaletteEntry (&entries)[256]) {
  for (int i = 0; i < 254; ++i) {
    ZVPaletteEntry& e = entries[i];
    e = {static_cast<uint8_t>(e.red + 2), static_cast<uint8_t>(e.green + 1),
         static_cast<uint8_t>(e.blue - 1), 0};
  }
  ZVSetPaletteEntries(entries, 0, 254);
}

void DrawFrame(const Scene& s) {
  ZVClear(0, 0, 0);
  ZVSetClipRect(0, s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
  SCENE_FOR_EACH_TILE(&s, x, y) ZVBitBlt(0, x, y, SCENE_TILE, SCENE_TILE, 1, 32, 0, 0);
  ZVResetClipRect(0);
  for (int i = 0; i < SCENE_SPRITES; ++i) {
    ZVBitBlt(0, s.bx[i], s.by[i], SCENE_TILE, SCENE_TILE, 1, 0, 0, 0);
  }
}

void DrawEffects(const Scene& s, const uint8_t* remap) {
  ZVEffectPrepare(0);
  ZVClear(0, 0, 0);
  for (int i = 0; i < SCENE_TURNED; ++i) {
    const int k = scene_effect_ball(SCENE_FIRST_TURNED, i);
    ZVEffectRotateBlt(0, s.bx[k], s.by[k], 1, 0, 0, SCENE_TILE, SCENE_TILE, scene_angle(&s, i));
  }
  for (int i = 0; i < SCENE_HALVED; ++i) {
    const int k = scene_effect_ball(SCENE_FIRST_HALVED, i);
    ZVEffectHalfBlt(0, s.bx[k], s.by[k], SCENE_TILE, SCENE_TILE, 1, 0, 0);
  }
  for (int i = 0; i < SCENE_ADDED; ++i) {
    const int k = scene_effect_ball(SCENE_FIRST_ADDED, i);
    ZVEffectAddBlt(0, s.bx[k], s.by[k], SCENE_TILE, SCENE_TILE, 1, 0, 0);
  }
  for (int i = 0; i < SCENE_REMAPPED; ++i) {
    const int k = scene_effect_ball(SCENE_FIRST_REMAPPED, i);
    ZVEffectTableBlt(0, s.bx[k], s.by[k], SCENE_TILE, SCENE_TILE, 1, 0, 0, remap);
  }
  ZVEffectEnd();
}

}  // namespace

int main(int argc, char** argv) {
  const SceneArgs args = scene_args(
      argc, argv, "window|full|render|window-palette|full-palette|effects|window-host|full-host");
  const std::string mode = args.mode;
  const bool effects = mode == "effects";
  const bool render_only = effects || mode == "render";
  const bool full = mode.rfind("full", 0) == 0;
  const bool animated = mode.find("-palette") != std::string::npos;
  const bool host = mode.find("-host") != std::string::npos;
  if (host) {
    if (ZVInitWindow("zelv peer", full ? ZV_FULLSCREEN : ZV_WINDOWED, 640, 480) != ZV_OK) return 1;
  }
  pf::Init(argc, argv);
  FrameForm form;
  if (!render_only && !host) {
    form.Load();
    form.Show();
  }
  if (!host && ZVInit(full ? 2 : 1, render_only ? 0 : form.hWnd()) != ZV_OK) return 1;
  ZVPaletteEntry entries[256];
  LoadScene(entries);
  uint8_t remap[256];
  scene_remap(remap);
  Scene scene;
  scene_start(&scene);
  SceneClock clock{0, 0.0, args.seconds};
  do {
    scene_step(&scene);
    if (effects) {
      DrawEffects(scene, remap);
      continue;
    }
    DrawFrame(scene);
    if (animated) CyclePalette(entries);
    if (!render_only) {
      if (ZVUpdate(0) != ZV_OK) return 1;
      if (!host) pf::DoEvents();
    }
  } while (scene_tick(&clock));
  if (!render_only) {
    const int32_t stores = ZVTestPresentStores();
    std::fprintf(stderr, "present stores: %s\n",
                 stores == 0   ? "plain"
                 : stores == 1 ? "stream"
                               : "still trying");
  }
  ZVEnd();
  return 0;
}
