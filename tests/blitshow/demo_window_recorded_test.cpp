// Form1 against the recording stand-in of the graphics library: the calls
// of start-up, of each frame and of shut-down, with keys and Close sent as a
// person would send them, through the window system's events.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "demo_window.h"
#include "pf_bitmap.h"
#include "pf_widgets.h"
#include "pf_window.h"
#include "pf_zelv.h"
#include "recorder.h"
#include "sh_handles.h"
#include "sh_paths.h"

namespace {

using Calls = std::vector<rec::Call>;
using Args = std::vector<int64_t>;

// A fixed sequence in 0 <= r < 1, so that sprite positions repeat.
int g_random_step = 0;
float TestRandom() {
  ++g_random_step;
  return static_cast<float>(g_random_step % 1000) / 1000.0f;
}

// The routines Form1 calls itself; the overlay's text calls belong to Misc.
bool IsForm1Call(const rec::Call& c) {
  return c.name.rfind("ZV", 0) == 0 && c.name != "ZVGetDC" && c.name != "ZVReleaseDC";
}

// Splits the log after every ZVUpdate; a frame's last call is its update.
std::vector<Calls> Frames(const Calls& log) {
  std::vector<Calls> frames(1);
  for (const rec::Call& c : log) {
    frames.back().push_back(c);
    if (c.name == "ZVUpdate") frames.emplace_back();
  }
  if (frames.back().empty()) frames.pop_back();
  return frames;
}

Calls Only(const Calls& calls, const std::string& name) {
  Calls out;
  for (const rec::Call& c : calls)
    if (c.name == name) out.push_back(c);
  return out;
}

Calls Form1Calls(const Calls& calls) {
  Calls out;
  for (const rec::Call& c : calls)
    if (IsForm1Call(c)) out.push_back(c);
  return out;
}

QWidget* WindowOf(const Form1& form) {
  QWidget* client = pf::FormClientWidget(form.hWnd());
  return client ? client->window() : nullptr;
}

void PostKey(const Form1& form, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
  QWidget* w = WindowOf(form);
  ASSERT_NE(w, nullptr);
  QApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, mods, text));
  QApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
}

void PostClose(const Form1& form) {
  QWidget* w = WindowOf(form);
  ASSERT_NE(w, nullptr);
  QApplication::postEvent(w, new QCloseEvent);
}

class Form1Recorded : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "demo_window_recorded_test";
    static char* argv[] = {name, nullptr};
    pf::Init(argc, argv);
  }
  void SetUp() override {
    rec::Reset();
    g_random_step = 0;
    form.Random = TestRandom;
    form.TickSource = [this] { return clock; };
  }
  void TearDown() override {
    rec::SetHook(nullptr);
    if (form.Loaded()) form.Close();
  }

  // Loads the form, clears the log, then runs the frame loop; `on_update`
  // sees the number of each frame at its ZVUpdate (1 for the first frame).
  void RunLoop(const std::function<void(int)>& on_update) {
    form.Load();
    rec::Clear();
    int frame = 0;
    rec::SetHook([&](const rec::Call& c) {
      if (c.name == "ZVUpdate") on_update(++frame);
    });
    form.Timer1_Timer();
    rec::SetHook(nullptr);
  }
  // Runs `n` frames, then closes the window by its Close command.
  void RunFrames(int n) {
    RunLoop([&](int f) {
      if (f == n) PostClose(form);
    });
  }

  uint32_t clock = 1000;
  Form1 form;
};

std::string Line(const rec::Call& c) {
  return rec::ToString(c);
}

TEST_F(Form1Recorded, StartUpCallsInOrderAndEndLastAfterClose) {
  bool visible_at_init = false;
  rec::SetHook([&](const rec::Call& c) {
    if (c.name == "ZVInit") visible_at_init = WindowOf(form) && WindowOf(form)->isVisible();
  });
  form.Load();
  rec::SetHook(nullptr);
  const intptr_t bitmap = form.Picture1.Picture();
  ASSERT_NE(bitmap, 0);
  ASSERT_NE(form.hWnd(), 0);
  const std::string b = std::to_string(bitmap);
  EXPECT_EQ(rec::Lines(), (std::vector<std::string>{
                              "ZVInit(2, " + std::to_string(form.hWnd()) + ")",
                              "ZVSetPalette() \"" + sh::ProgramFolder() + "/test.pal\"",
                              "ZVColorMatch(16711935)",
                              "ZVCreateSprite(1, " + b + ", 64, 32)",
                              "ZVSetColorKey(1, -1)",
                              "ZVCreateSurface(2, 128, 64)",
                              "ZVStretchBlt(2, 0, 0, 128, 64, 1, 0, 0, 64, 32, 1)",
                              "ZVSetColorKey(2, -1)",
                              "ZVGetPaletteEntries(0, 256)",
                              "ZVClear(0, 0, 0)",
                              "ZVUpdate(0)",
                          }));
  EXPECT_TRUE(visible_at_init);
  for (int i = 0; i < 256; ++i) {
    const ZVPaletteEntry want = rec::PaletteEntryFor(i);
    EXPECT_EQ(std::memcmp(&form.PalEntries[i], &want, 4), 0) << "entry " << i;
  }
  // The load variant's scatter, and the state the first frame starts from.
  for (int i = 0; i < kSpriteCount; ++i) {
    EXPECT_EQ(form.Sprites.SpriteX[i], 304.0f);
    EXPECT_EQ(form.Sprites.SpriteY[i], 228.0f);
  }
  EXPECT_EQ(g_random_step, 600);
  EXPECT_EQ(form.ClipStep, 2);
  EXPECT_EQ(form.ClipInset, 0);
  EXPECT_EQ(form.ScrollX, 0);
  EXPECT_EQ(form.BackMode, 0);
  EXPECT_EQ(form.BigSprites | form.PaletteCycle | form.QuitRequested, 0);

  rec::Clear();
  PostClose(form);
  EXPECT_EQ(pf::DoEvents(), 0);
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(rec::Lines(), (std::vector<std::string>{"ZVEnd()"}));
  EXPECT_EQ(form.QuitRequested, 0);
}

TEST_F(Form1Recorded, WindowAndPictureAsDesigned) {
  QWidget* w = WindowOf(form);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Zelvaneサンプル");
  QWidget* client = pf::FormClientWidget(form.hWnd());
  EXPECT_EQ(client->width(), 225);
  EXPECT_EQ(client->height(), 222);

  // The picture box holds the embedded sheet itself: indices and colours.
  pf::BitmapInfo info;
  ASSERT_TRUE(pf::GetBitmap(form.Picture1.Picture(), &info));
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 32);
  ASSERT_EQ(info.bits_per_pixel, 8);
  ASSERT_GE(info.color_count, 146);
  EXPECT_EQ(info.colors[145] & 0xFFFFFF, 0xFF00FFu);
  EXPECT_EQ(info.bits[3 * info.pitch + 11], 145);  // field left of row 3's ball
  EXPECT_NE(info.bits[3 * info.pitch + 12], 145);  // its first ball pixel
  EXPECT_EQ(info.bits[0 * info.pitch + 32], 2);    // the block's lit corner
  EXPECT_EQ(info.bits[31 * info.pitch + 63], 1);   // its shadow corner
}

// The picture box: the control on the window at its designed place.
QWidget* PictureBoxOf(const Form1& form) {
  QWidget* w = WindowOf(form);
  return w ? w->childAt(8 + 1, 16 + 1) : nullptr;
}

// The demo window's design values: where it opens, its border, the picture
// box's place and size, the frame timer's interval.
TEST_F(Form1Recorded, PlaceBorderPictureBoxAndTimerAsDesigned) {
  QWidget* w = WindowOf(form);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->geometry().topLeft(), QPoint(160, 128));
  // Fixed single: one size only, no minimise or maximise button.
  EXPECT_EQ(w->minimumSize(), QSize(225, 222));
  EXPECT_EQ(w->maximumSize(), QSize(225, 222));
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
  QWidget* picture = PictureBoxOf(form);
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture, w);
  EXPECT_EQ(picture->geometry(), QRect(8, 16, 68, 36));  // 120, 240 twips
  EXPECT_EQ(form.Timer1.Interval(), 50);
}

// Key preview: a key sent to the picture box reaches the form's handler
// (the box itself keeps its keys).
TEST_F(Form1Recorded, KeySentToThePictureBoxReachesTheForm) {
  RunLoop([&](int f) {
    if (f == 1) {
      QWidget* picture = PictureBoxOf(form);
      ASSERT_NE(picture, nullptr);
      QApplication::postEvent(picture,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, "v"));
    }
    if (f == 2) PostClose(form);
  });
  EXPECT_EQ(form.BackMode, 1);
}

TEST_F(Form1Recorded, FirstFrameCallsExactly) {
  RunFrames(1);
  const auto frames = Frames(rec::Log());
  ASSERT_EQ(frames.size(), 2u);  // the frame, then the unload
  const Calls f = Form1Calls(frames[0]);
  std::vector<std::string> want = {"ZVRestore()", "ZVClear(0, 0, 0)",
                                   "ZVSetClipRect(0, 4, 3, 636, 477)"};
  for (int x = -63; x <= 640; x += 32)
    for (int y = -63; y <= 480; y += 32)
      want.push_back("ZVBitBlt(0, " + std::to_string(x) + ", " + std::to_string(y) +
                     ", 32, 32, 1, 32, 0, 0)");
  want.push_back("ZVResetClipRect(0)");
  ASSERT_EQ(want.size(), 3u + 22 * 17 + 1);
  ASSERT_EQ(f.size(), want.size() + 300 + 1);
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(Line(f[i]), want[i]) << "call " << i;
  // Then the 300 sprites, each drawn at its rounded position after one move.
  for (int i = 0; i < kSpriteCount; ++i) {
    const rec::Call& c = f[want.size() + i];
    const Args expect = {0,
                         std::lrint(form.Sprites.SpriteX[i]),
                         std::lrint(form.Sprites.SpriteY[i]),
                         32,
                         32,
                         1,
                         0,
                         0,
                         0};
    EXPECT_EQ(c.name, "ZVBitBlt");
    EXPECT_EQ(c.args, expect) << "sprite " << i;
  }
  EXPECT_EQ(Line(f.back()), "ZVUpdate(0)");
  // The overlay stage borrows the back buffer's context after the sprites,
  // before the update.
  const Calls dcs = Only(frames[0], "ZVGetDC");
  ASSERT_EQ(dcs.size(), 1u);
  EXPECT_EQ(dcs[0].args, (Args{0}));
  const auto get_dc = std::find_if(frames[0].begin(), frames[0].end(),
                                   [](const rec::Call& c) { return c.name == "ZVGetDC"; });
  EXPECT_EQ(std::prev(get_dc)->name, "ZVBitBlt");
  EXPECT_EQ(Line(frames[1].back()), "ZVEnd()");
}

TEST_F(Form1Recorded, ClipRectangleOverAWholePeriod) {
  RunFrames(162);
  const auto frames = Frames(rec::Log());
  ASSERT_EQ(frames.size(), 163u);
  auto rect = [](int c) { return Args{0, c, c * 3 / 4, 640 - c, (640 - c) * 3 / 4}; };
  for (int f = 1; f <= 162; ++f) {
    const int inset = f <= 80 ? 4 * f : f <= 160 ? 320 - 4 * (f - 80) : 4 * (f - 160);
    const Calls clip = Only(frames[f - 1], "ZVSetClipRect");
    ASSERT_EQ(clip.size(), 1u) << "frame " << f;
    EXPECT_EQ(clip[0].args, rect(inset)) << "frame " << f;
  }
  EXPECT_EQ(Only(frames[79], "ZVSetClipRect")[0].args, (Args{0, 320, 240, 320, 240}));
  EXPECT_EQ(Only(frames[159], "ZVSetClipRect")[0].args, (Args{0, 0, 0, 640, 480}));
  // Tiles are still passed in the empty frame.
  EXPECT_EQ(Only(frames[79], "ZVBitBlt").size(), 300u + 22 * 17);
  // Scroll offsets run -63 ... -1, -64, -63, ...: frame 162 is 161 steps on.
  EXPECT_EQ(form.ScrollX, -30);
  EXPECT_EQ(form.ScrollY, form.ScrollX);
}

TEST_F(Form1Recorded, TileGridAtBothSizesWhenScrolledToMinus64) {
  for (const int16_t big : {int16_t{0}, int16_t{-1}}) {
    SCOPED_TRACE(big ? "s = 64" : "s = 32");
    rec::Reset();
    Form1 f;
    f.Random = TestRandom;
    f.TickSource = [] { return 0u; };
    f.Load();
    f.BigSprites = big;
    rec::Clear();
    int n = 0;
    rec::SetHook([&](const rec::Call& c) {
      if (c.name == "ZVUpdate" && ++n == 64) PostClose(f);
    });
    f.Timer1_Timer();
    rec::SetHook(nullptr);
    const auto frames = Frames(rec::Log());
    ASSERT_EQ(frames.size(), 65u);
    EXPECT_EQ(f.ScrollX, -64);
    const Calls blits = Only(frames[63], "ZVBitBlt");
    const int s = big ? 64 : 32;
    const int columns = big ? 12 : 23, rows = big ? 9 : 18;
    ASSERT_EQ(blits.size(), static_cast<std::size_t>(columns * rows + 300));
    std::vector<int64_t> xs, ys;
    for (int k = 0; k < columns * rows; ++k) {
      const Args& a = blits[k].args;
      EXPECT_EQ(a, (Args{0, a[1], a[2], s, s, big ? 2 : 1, s, 0, 0}));
      // Column by column: y runs fastest.
      EXPECT_EQ(a[1], -64 + s * (k / rows));
      EXPECT_EQ(a[2], -64 + s * (k % rows));
      xs.push_back(a[1]);
      ys.push_back(a[2]);
    }
    // The first and the last column and row lie wholly outside and are
    // still passed.
    EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 640);
    EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), big ? 448 : 480);
    // The sprites of that size follow the tiles.
    for (std::size_t k = columns * rows; k < blits.size(); ++k) {
      EXPECT_EQ(blits[k].args[3], s);
      EXPECT_EQ(blits[k].args[5], big ? 2 : 1);
    }
  }
}

TEST_F(Form1Recorded, RestorePathReloadsThePicturesOnly) {
  rec::Reset();
  form.Load();
  const intptr_t bitmap = form.Picture1.Picture();
  rec::Clear();
  rec::Script("ZVRestore", {0, 5, -3, 1});
  int n = 0;
  rec::SetHook([&](const rec::Call& c) {
    if (c.name == "ZVUpdate" && ++n == 4) PostClose(form);
  });
  form.Timer1_Timer();
  const auto frames = Frames(rec::Log());
  ASSERT_EQ(frames.size(), 5u);
  const std::string reload[] = {"ZVCopyBitmap(1, " + std::to_string(bitmap) + ")",
                                "ZVStretchBlt(2, 0, 0, 128, 64, 1, 0, 0, 64, 32, 0)"};
  for (int f = 0; f < 4; ++f) {
    const Calls calls = Form1Calls(frames[f]);
    const bool lost = f == 1 || f == 3;
    EXPECT_EQ(Line(calls[0]), "ZVRestore()");
    const std::size_t base = lost ? 3 : 1;
    if (lost) {
      EXPECT_EQ(Line(calls[1]), reload[0]);
      EXPECT_EQ(Line(calls[2]), reload[1]);
    }
    EXPECT_EQ(Line(calls[base]), "ZVClear(0, 0, 0)") << "frame " << f + 1;
    // Nothing else differs: keys, palette and the other steps stay.
    EXPECT_EQ(calls.size(), base + 1 + 1 + 22 * 17 + 1 + 300 + 1) << "frame " << f + 1;
    EXPECT_TRUE(Only(calls, "ZVSetColorKey").empty());
    EXPECT_TRUE(Only(calls, "ZVSetPaletteEntries").empty());
    EXPECT_TRUE(Only(calls, "ZVCreateSurface").empty());
  }
}

TEST_F(Form1Recorded, PaletteAnimationBytesAndModeOneColour) {
  form.Load();
  form.PaletteCycle = -1;
  form.BackMode = 1;
  rec::Clear();
  int n = 0;
  rec::SetHook([&](const rec::Call& c) {
    if (c.name == "ZVUpdate" && ++n == 3) PostClose(form);
  });
  form.Timer1_Timer();
  const auto frames = Frames(rec::Log());
  ASSERT_EQ(frames.size(), 4u);
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    const Calls sent = Only(frames[f], "ZVSetPaletteEntries");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].args, (Args{0, 254}));
    ASSERT_EQ(sent[0].data.size(), 254u * 4);
    const int k = f + 1;  // animations so far
    for (int i = 0; i < 254; ++i) {
      const ZVPaletteEntry e = rec::PaletteEntryFor(i);
      const auto* got = reinterpret_cast<const uint8_t*>(sent[0].data.data()) + 4 * i;
      EXPECT_EQ(got[0], (e.red + 2 * k) % 256) << i;
      EXPECT_EQ(got[1], (e.green + k) % 256) << i;
      EXPECT_EQ(got[2], (e.blue - k + 256) % 256) << i;
      EXPECT_EQ(got[3], 0) << i;
    }
    // Mode 1 clears in entry 4 as animated by the frames before this one.
    const Calls clears = Only(frames[f], "ZVClear");
    ASSERT_EQ(clears.size(), 2u);
    const ZVPaletteEntry e4 = rec::PaletteEntryFor(4);
    const int64_t rgb =
        (e4.red + 2 * f) % 256 + 256 * ((e4.green + f) % 256) + 65536 * ((e4.blue - f + 256) % 256);
    EXPECT_EQ(clears[1].args, (Args{0, rgb, 0}));
    EXPECT_TRUE(Only(frames[f], "ZVSetClipRect").empty());
  }
  // Entries 254 and 255 stay as loaded, flags and all.
  for (int i : {254, 255}) {
    const ZVPaletteEntry want = rec::PaletteEntryFor(i);
    EXPECT_EQ(std::memcmp(&form.PalEntries[i], &want, 4), 0) << i;
  }
  // Wrapping: entry 0's blue 0 went below 0, entry 253's red past 255.
  EXPECT_EQ(form.PalEntries[0].blue, 253);
  EXPECT_EQ(form.PalEntries[253].red, (253 + 6) % 256);
}

TEST_F(Form1Recorded, ModeTwoDrawsNoBackground) {
  form.Load();
  form.BackMode = 2;
  rec::Clear();
  RunLoop([&](int f) {
    if (f == 2) PostClose(form);
  });
  const auto frames = Frames(rec::Log());
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(Only(frames[f], "ZVClear").size(), 1u);
    EXPECT_TRUE(Only(frames[f], "ZVSetClipRect").empty());
    EXPECT_EQ(Only(frames[f], "ZVBitBlt").size(), 300u);
  }
  EXPECT_EQ(form.ClipInset, 0);  // stands still outside mode 0
  EXPECT_EQ(form.ScrollX, -62);  // moves in every mode
}

// Readings of the tick source: the loop's start reads `start`; frame k reads
// start + 100 k when counting, and a second reading (the new base) gives
// 150 more.
struct TickCase {
  uint32_t start;
};
class FpsTiming : public Form1Recorded, public ::testing::WithParamInterface<TickCase> {};

TEST_P(FpsTiming, EmptyUntilMoreThan1000AndANewReadingForTheBase) {
  const uint32_t start = GetParam().start;
  int frame = 0, reads = 0;
  form.TickSource = [&] {
    const uint32_t now = start + 100u * static_cast<uint32_t>(frame) + 150u * reads;
    ++reads;
    return now;
  };
  std::map<int, std::string> fps;
  std::map<int, uint32_t> base;
  form.Load();
  rec::Clear();
  rec::SetHook([&](const rec::Call& c) {
    if (c.name == "ZVRestore") {
      ++frame;
      reads = 0;
    }
    if (c.name == "ZVUpdate") {
      fps[frame] = form.FpsText();
      base[frame] = form.TickBase();
      if (frame == 24) PostClose(form);
    }
  });
  form.Timer1_Timer();
  for (int f = 1; f <= 10; ++f) EXPECT_EQ(fps[f], "") << "frame " << f;  // 1000: not enough
  EXPECT_EQ(base[10], start);
  EXPECT_EQ(fps[11], "11 FPS");
  EXPECT_EQ(base[11], start + 1100 + 150);  // not the reading just compared
  // From the new base: 950 at frame 22, 1050 at frame 23.
  EXPECT_EQ(fps[22], "11 FPS");
  EXPECT_EQ(fps[23], "12 FPS");
  EXPECT_EQ(form.FrameCount(), 1);
  // DrawOverlay is handed the read-out in the same frame.
  const auto frames = Frames(rec::Log());
  bool drawn = false;
  for (const rec::Call& c : Only(frames[10], "TextOutA")) drawn |= c.data == "11 FPS";
  EXPECT_TRUE(drawn);
}

INSTANTIATE_TEST_SUITE_P(AcrossTheWrap, FpsTiming,
                         ::testing::Values(TickCase{0}, TickCase{0x7FFFFD00u},
                                           TickCase{0xFFFFFC00u}, TickCase{0xFFFFFFF0u}));

// Key commands, each posted as a key event after frame `at` and seen from
// the next frame on.
TEST_F(Form1Recorded, KeysAsEventsChangeTheNextFrames) {
  std::vector<int16_t> back_mode, cycle, big;
  RunLoop([&](int f) {
    back_mode.push_back(static_cast<int16_t>(form.BackMode));
    cycle.push_back(form.PaletteCycle);
    big.push_back(form.BigSprites);
    switch (f) {
      case 1:
      case 2:
      case 3:
        PostKey(form, Qt::Key_V, Qt::NoModifier, "v");
        break;
      case 4:
      case 5:
        PostKey(form, Qt::Key_X, Qt::NoModifier, "x");
        break;
      case 6:
        PostKey(form, Qt::Key_Z, Qt::NoModifier, "Z");
        break;
      case 7:
        PostKey(form, Qt::Key_Z, Qt::ShiftModifier, "Z");
        break;
      case 8:
        PostKey(form, Qt::Key_Z, Qt::NoModifier, "z");
        break;
      case 9:
        PostKey(form, Qt::Key_Z, Qt::ControlModifier, "\x1a");
        break;
      case 10:
        PostClose(form);
        break;
    }
  });
  EXPECT_EQ(back_mode, (std::vector<int16_t>{0, 1, 2, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cycle, (std::vector<int16_t>{0, 0, 0, 0, -1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(big, (std::vector<int16_t>{0, 0, 0, 0, 0, 0, -1, 0, -1, 0}));

  const auto frames = Frames(rec::Log());
  ASSERT_EQ(frames.size(), 11u);
  EXPECT_EQ(Only(frames[1], "ZVClear").size(), 2u);        // mode 1
  EXPECT_TRUE(Only(frames[2], "ZVSetClipRect").empty());   // mode 2
  EXPECT_EQ(Only(frames[3], "ZVSetClipRect").size(), 1u);  // back to mode 0
  EXPECT_EQ(Only(frames[4], "ZVSetPaletteEntries").size(), 1u);
  EXPECT_TRUE(Only(frames[5], "ZVSetPaletteEntries").empty());
  EXPECT_EQ(Only(frames[6], "ZVBitBlt").back().args[3], 64);
  EXPECT_EQ(Only(frames[7], "ZVBitBlt").back().args[3], 32);
  EXPECT_EQ(Line(frames[10].back()), "ZVEnd()");
  EXPECT_EQ(form.QuitRequested, 0);  // closed, not quit
}

TEST_F(Form1Recorded, HeldKeyActsOnEveryRepeat) {
  RunLoop([&](int f) {
    if (f == 1) {
      QWidget* w = WindowOf(form);
      for (int i = 0; i < 3; ++i)
        QApplication::postEvent(
            w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z", /*autorep=*/i > 0));
    }
    if (f == 2) PostClose(form);
  });
  EXPECT_EQ(form.BigSprites, -1);  // three toggles
}

TEST_F(Form1Recorded, KeyCScattersAgainFromTheKeyCStartPoint) {
  std::vector<float> xs, ys;
  RunLoop([&](int f) {
    if (f == 2) PostKey(form, Qt::Key_C, Qt::NoModifier, "c");
    if (f == 3) PostClose(form);
  });
  // Start-up drew 600 numbers, key C another 600.
  EXPECT_EQ(g_random_step, 1200);
  const auto frames = Frames(rec::Log());
  const Calls sprites = Only(frames[2], "ZVBitBlt");
  ASSERT_GE(sprites.size(), 300u);
  // One step out of (304, 224): within 8 pixels of it.
  for (std::size_t k = sprites.size() - 300; k < sprites.size(); ++k) {
    EXPECT_LE(std::abs(sprites[k].args[1] - 304), 8);
    EXPECT_LE(std::abs(sprites[k].args[2] - 224), 8);
  }
}

TEST_F(Form1Recorded, OtherKeysChangeNothing) {
  std::vector<std::string> after;
  RunLoop([&](int f) {
    if (f == 1) {
      const Qt::Key keys[] = {Qt::Key_A,     Qt::Key_Space, Qt::Key_Return, Qt::Key_F1,
                              Qt::Key_1,     Qt::Key_Left,  Qt::Key_B,      Qt::Key_Q,
                              Qt::Key_Shift, Qt::Key_Y,     Qt::Key_W};
      for (Qt::Key k : keys) PostKey(form, k, Qt::NoModifier, "");
    }
    if (f == 2) PostClose(form);
  });
  EXPECT_EQ(form.BackMode, 0);
  EXPECT_EQ(form.PaletteCycle, 0);
  EXPECT_EQ(form.BigSprites, 0);
  EXPECT_EQ(form.QuitRequested, 0);
  EXPECT_EQ(g_random_step, 600);
  const auto frames = Frames(rec::Log());
  ASSERT_EQ(frames.size(), 3u);
  // Frame 2 differs from frame 1 only by the moved scroll, clip and sprites.
  EXPECT_EQ(Form1Calls(frames[1]).size(), Form1Calls(frames[0]).size());
}

TEST_F(Form1Recorded, EscSetsQuitRequestedBeforeTheUnload) {
  int16_t quit_at_end = 0;
  bool hidden_at_end = false;
  form.Load();
  rec::Clear();
  int updates = 0;
  rec::SetHook([&](const rec::Call& c) {
    if (c.name == "ZVUpdate" && ++updates == 3) {
      PostKey(form, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    }
    if (c.name == "ZVEnd") {
      quit_at_end = form.QuitRequested;
      hidden_at_end = !WindowOf(form) || !WindowOf(form)->isVisible();
    }
  });
  form.Timer1_Timer();
  EXPECT_EQ(quit_at_end, -1);
  EXPECT_TRUE(hidden_at_end);
  const auto frames = Frames(rec::Log());
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(rec::Names().back(), "ZVEnd");
  EXPECT_EQ(Only(rec::Log(), "ZVEnd").size(), 1u);
  EXPECT_FALSE(form.Loaded());
}

TEST_F(Form1Recorded, TheTimersFirstTickRunsTheLoopThroughTheEventLoop) {
  form.Load();
  rec::Clear();
  int updates = 0;
  rec::SetHook([&](const rec::Call& c) {
    if (c.name == "ZVUpdate" && ++updates == 5) PostClose(form);
  });
  EXPECT_TRUE(form.Timer1.Enabled());
  EXPECT_EQ(pf::Run(), 0);
  EXPECT_FALSE(form.Timer1.Enabled());
  EXPECT_EQ(updates, 5);
  EXPECT_EQ(rec::Names().front(), "ZVRestore");
  EXPECT_EQ(rec::Names().back(), "ZVEnd");
}

TEST_F(Form1Recorded, CloseBeforeTheFirstTickEndsWithoutAFrame) {
  form.Load();
  rec::Clear();
  PostClose(form);
  EXPECT_EQ(pf::Run(), 0);
  EXPECT_EQ(rec::Lines(), (std::vector<std::string>{"ZVEnd()"}));
}

TEST_F(Form1Recorded, NoTickReachesTheLibraryAfterTheUnload) {
  form.Load();
  form.Close();
  rec::Clear();
  // Well past the timer's 50 ms: a tick now would start a frame after ZVEnd.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
  while (std::chrono::steady_clock::now() < end) {
    pf::DoEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(rec::Log().empty()) << rec::Lines().front();
}

}  // namespace
