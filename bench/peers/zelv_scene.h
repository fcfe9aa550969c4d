// The peer benchmark's scene (scene.h) on libzelv.so: its sprite sheet on a
// surface, keyed. Used by zelv_frame and by bench/zelv's stage benchmark.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <cstring>

#include "scene.h"
#include "zelv_api.h"

inline void LoadSceneSheet(int32_t surface) {
  ZVCreateSurface(surface, SCENE_SHEET_W, SCENE_SHEET_H);
  int32_t pitch = 0;
  uint8_t* sheet = ZVGetSurfacePtr(surface, nullptr, nullptr, &pitch);
  uint8_t pixels[SCENE_SHEET_W * SCENE_SHEET_H];
  scene_sheet(pixels);
  for (int y = 0; y < SCENE_SHEET_H; ++y) {
    std::memcpy(sheet + y * pitch, pixels + y * SCENE_SHEET_W, SCENE_SHEET_W);
  }
  ZVSetColorKey(surface, SCENE_KEY);
}
