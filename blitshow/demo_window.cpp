// The demo window's handlers. Start-up hands the window to the graphics
// library and builds the sprite surfaces; the first timer tick runs the
// frame loop until the window is gone; keys change what the next frame draws.
// SPDX-License-Identifier: Zlib
#include "demo_window.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "overlay_text.h"
#include "sh_paths.h"
#include "zelv_binding.h"

// The sprite sheet, embedded at build time from blitshow/sheet.bmp.
extern const unsigned char kSheetBmp[];
extern const std::size_t kSheetBmp_size;

namespace {

constexpr int32_t kMagenta = 0xFF00FF;
constexpr int32_t kKeyOfMatchedColour = -1;  // the colour ZVColorMatch found last
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int kAnimatedEntries = 254;  // 254 and 255 stay as loaded

// One palette entry packed as an RGB colour value, each part reduced to
// 0-255 so that the animation wraps instead of saturating.
int32_t PackEntry(int32_t first, int32_t second, int32_t third) {
  auto reduce = [](int32_t v) { return ((v % 256) + 256) % 256; };
  return reduce(first) + 256 * reduce(second) + 65536 * reduce(third);
}

int32_t EntryColor(const ZVPaletteEntry& entry) {
  return entry.red + 256 * entry.green + 65536 * entry.blue;
}

// Rounds to the nearest integer, a half to the even neighbour.
int32_t RoundHalfEven(double v) {
  return static_cast<int32_t>(std::nearbyint(v));
}

}  // namespace

Form1::FrameTimer::FrameTimer(Form1& form) : pf::Timer(form, 50, true), form_(form) {}

void Form1::FrameTimer::OnTimer() {
  // A timer dies with its window: no tick may reach the library after ZVEnd.
  if (form_.Loaded()) form_.Timer1_Timer();
}

Form1::Form1() : Picture1(*this, 120, 240, 1020, 540), Timer1(*this) {
  SetCaption("Zelvaneサンプル");
  SetClientArea(2400, 1920, 3375, 3330);
  SetFixedSingle();
  SetKeyPreview(true);
  Picture1.SetPicture(kSheetBmp, kSheetBmp_size);
}

Form1::~Form1() = default;

void Form1::Form_Load() {
  sh::Randomize();
  Show();
  Zelv::ZVInit(2, hWnd());
  const std::string palette = sh::JoinPath(sh::ProgramFolder(), "test.pal");
  Zelv::ZVSetPalette(palette.c_str());
  Zelv::ZVColorMatch(kMagenta);
  Zelv::ZVCreateSprite(1, Picture1.Picture(), 64, 32);
  Zelv::ZVSetColorKey(1, kKeyOfMatchedColour);
  Zelv::ZVCreateSurface(2, 128, 64);
  Zelv::ZVStretchBlt(2, 0, 0, 128, 64, 1, 0, 0, 64, 32, 1);
  // Only now: the stretch copies the key colour, it must not skip it.
  Zelv::ZVSetColorKey(2, kKeyOfMatchedColour);
  Zelv::ZVGetPaletteEntries(PalEntries.data(), 0, 256);
  Zelv::ZVClear(0, 0, 0);
  Zelv::ZVUpdate(0);
  ScatterSpritesLoad(Sprites, Random);
  ClipStep = 2;
}

void Form1::Form_Unload(int16_t& Cancel) {
  (void)Cancel;
  Hide();
  Zelv::ZVEnd();
  PrintSpeed();
}

void Form1::Form_KeyDown(int16_t& KeyCode, int16_t Shift) {
  (void)Shift;  // every key acts the same whatever modifiers are held
  switch (KeyCode) {
    case pf::kKeyEscape:
      QuitRequested = -1;
      Unload();
      break;
    case pf::kKeyC:
      ScatterSpritesKeyC(Sprites, Random);
      break;
    case pf::kKeyV:
      BackMode = BackMode + 1;
      if (BackMode > 2) BackMode = 0;
      break;
    case pf::kKeyX:
      PaletteCycle = static_cast<int16_t>(~PaletteCycle);
      break;
    case pf::kKeyZ:
      BigSprites = static_cast<int16_t>(~BigSprites);
      break;
    default:
      break;
  }
}

void Form1::Timer1_Timer() {
  Timer1.SetEnabled(false);
  tick_base_ = TickSource();
  frame_count_ = 0;
  fps_text_.clear();
  loop_start_ = sh::GetTickCount();
  loop_started_ = true;

  for (;;) {
    if (QuitRequested != 0) return;
    RestoreSurfaces();
    Zelv::ZVClear(0, 0, 0);

    ScrollX = ScrollX + 1;
    ScrollY = ScrollY + 1;
    if (ScrollX >= 0) ScrollX = ScrollX - 64;
    if (ScrollY >= 0) ScrollY = ScrollY - 64;

    switch (BackMode) {
      case 0:
        DrawClippedTiles();
        break;
      case 1:
        Zelv::ZVClear(0, EntryColor(PalEntries[4]), 0);
        break;
      default:
        break;
    }

    StepSprites(Sprites, BigSprites);
    if (PaletteCycle != 0) CyclePalette();
    CountFrame();
    DrawOverlay(fps_text_);
    Zelv::ZVUpdate(0);
    ++frames_presented_;
    // Keys and the unload run in here; once the window is gone the library
    // has ended and must not be called again.
    if (pf::DoEvents() == 0) return;
  }
}

void Form1::RestoreSurfaces() {
  if (Zelv::ZVRestore() <= 0) return;
  // Lost surfaces keep their colour keys; only the pictures come back.
  Zelv::ZVCopyBitmap(1, Picture1.Picture());
  Zelv::ZVStretchBlt(2, 0, 0, 128, 64, 1, 0, 0, 64, 32, 0);
}

void Form1::DrawClippedTiles() {
  ClipInset = ClipInset + 2 * ClipStep;
  if (ClipInset >= 318 || ClipInset <= 0) ClipStep = -ClipStep;
  // The window keeps the screen's centre and its 4:3 shape.
  Zelv::ZVSetClipRect(0, ClipInset, RoundHalfEven(ClipInset * 0.75), kScreenWidth - ClipInset,
                      RoundHalfEven((kScreenWidth - ClipInset) * 0.75));

  const int32_t s = BigSprites != 0 ? 64 : 32;
  const int32_t source = BigSprites != 0 ? 2 : 1;
  for (int32_t x = ScrollX; x <= kScreenWidth; x += s) {
    for (int32_t y = ScrollY; y <= kScreenHeight; y += s) {
      Zelv::ZVBitBlt(0, x, y, s, s, source, s, 0, 0);
    }
  }
  Zelv::ZVResetClipRect(0);
}

void Form1::CyclePalette() {
  for (int i = 0; i < kAnimatedEntries; ++i) {
    ZVPaletteEntry& e = PalEntries[i];
    const int32_t packed = PackEntry(e.red + 2, e.green + 1, e.blue - 1);
    e = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
         static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 24)};
  }
  Zelv::ZVSetPaletteEntries(PalEntries.data(), 0, kAnimatedEntries);
}

void Form1::CountFrame() {
  frame_count_ = frame_count_ + 1;
  // Compared as a signed difference, which stays right across the wrap.
  if (sh::TickDiff(TickSource(), tick_base_) > 1000) {
    fps_text_ = std::to_string(frame_count_) + " FPS";
    frame_count_ = 0;
    tick_base_ = TickSource();
  }
}

void Form1::PrintSpeed() const {
  const double seconds =
      loop_started_ ? sh::TickDiff(sh::GetTickCount(), loop_start_) / 1000.0 : 0.0;
  const double rate = seconds > 0 ? static_cast<double>(frames_presented_) / seconds : 0.0;
  std::printf("%lld frames in %.2f s: %.1f frames per second\n",
              static_cast<long long>(frames_presented_), seconds, rate);
  std::fflush(stdout);
}
