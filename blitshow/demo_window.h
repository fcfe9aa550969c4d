// Form1, the demo window: start-up and shut-down, the frame loop that its
// timer's first tick runs, and the key commands. It owns the demo state.
// Created by main(); tests create it too, with their own tick source.
// SPDX-License-Identifier: Zlib
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "pf_window.h"
#include "sh_clock.h"
#include "sprites.h"
#include "zelv_types.h"

class Form1 : public pf::Form {
 public:
  Form1();
  ~Form1() override;

  // The demo state, 0 (False) when the window is created.
  std::array<ZVPaletteEntry, 256> PalEntries{};
  SpriteField Sprites;
  int16_t BigSprites = 0;     // Boolean: -1 True
  int16_t QuitRequested = 0;  // Boolean
  int16_t PaletteCycle = 0;   // Boolean
  int32_t BackMode = 0;       // 0 tiles, 1 entry 4's colour, 2 plain
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  int32_t ClipInset = 0;
  int32_t ClipStep = 0;

  // Where time and chance come from; tests put their own in before Load().
  std::function<uint32_t()> TickSource = sh::GetTickCount;
  RandomSource Random = sh::Rnd;

  // The frame loop's own state: made when the loop starts, read by tests.
  uint32_t TickBase() const { return tick_base_; }
  int32_t FrameCount() const { return frame_count_; }
  const std::string& FpsText() const { return fps_text_; }

  // The window's event handlers, named after their object and event.
  void Form_Load();
  void Form_Unload(int16_t& Cancel);
  void Form_KeyDown(int16_t& KeyCode, int16_t Shift);
  void Timer1_Timer();

  class FrameTimer : public pf::Timer {
   public:
    explicit FrameTimer(Form1& form);

   protected:
    void OnTimer() override;

   private:
    Form1& form_;
  };

  pf::PictureBox Picture1;
  FrameTimer Timer1;

 protected:
  void OnLoad() override { Form_Load(); }
  void OnUnload(int16_t& cancel) override { Form_Unload(cancel); }
  void OnKeyDown(int16_t& key_code, int16_t shift) override { Form_KeyDown(key_code, shift); }

 private:
  void RestoreSurfaces();
  void DrawClippedTiles();
  void CyclePalette();
  void CountFrame();
  // The line on standard output at the end: frames presented by the loop,
  // its length and their rate.
  void PrintSpeed() const;

  uint32_t tick_base_ = 0;
  int32_t frame_count_ = 0;
  std::string fps_text_;
  uint32_t loop_start_ = 0;  // the system's tick count when the loop began
  bool loop_started_ = false;
  int64_t frames_presented_ = 0;
};
