// The host routines as a program of one's own meets them: windows of the
// library's own (sizes, scale, errors), events and key state, ticks and
// delays, BMP files and UTF-8 text. On Qt's offscreen platform; the cases
// with real key presses (xdotool) and the Close command (xclose) run under
// a virtual X server (see CMakeLists.txt) and are skipped elsewhere.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../support/temp_files.h"
#include "zelv_api.h"
#include "zelv_fixture.h"

namespace {

using test_support::TempDir;

bool OnX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The top-level window titled `title`, or null.
QWidget* WindowTitled(const char* title) {
  if (!QApplication::instance()) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowTitle() == QString::fromUtf8(title)) return w;
  }
  return nullptr;
}

// Fills surface 0 with diagonals of palette indices 1 to 200.
void PaintDiagonals() {
  int32_t width = 0, height = 0, pitch = 0;
  uint8_t* p = ZVGetSurfacePtr(0, &width, &height, &pitch);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p[y * pitch + x] = static_cast<uint8_t>(1 + (x + y) % 200);
  }
}

// The colour that PaintDiagonals gives frame pixel (x, y), through `palette`.
QRgb DiagonalColour(const ZVPaletteEntry* palette, int x, int y) {
  const ZVPaletteEntry& e = palette[1 + (x + y) % 200];
  return qRgb(e.red, e.green, e.blue);
}

// Every event waiting now.
std::vector<ZVEvent> Drain() {
  std::vector<ZVEvent> events;
  ZVEvent e;
  while (ZVPollEvent(&e) == 1) events.push_back(e);
  return events;
}

// Takes events until `done` holds for one of them or 10 s have passed;
// every event taken goes into `seen`.
bool WaitForEvent(const std::function<bool(const ZVEvent&)>& done, std::vector<ZVEvent>* seen) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 10000) {
    ZVEvent e;
    if (ZVWaitEvent(&e, 100) == 1) {
      if (seen) seen->push_back(e);
      if (done(e)) return true;
    }
  }
  return false;
}

bool IsKey(const ZVEvent& e, int32_t type, int32_t key) {
  return e.type == type && e.key == key;
}

void Shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class HostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ZVEnd();
    // The process-wide choices back as at start, for the next test.
    ZVSetFrameRate(0);
    ZVShowCursor(1);
    ZVSetWindowScale(-1);
    ZVSetWindowResizable(0);
    ZVSetAltEnter(1);
  }
};

// ---- Windows ------------------------------------------------------------

TEST_F(HostTest, BadModesAndSizesAreRefusedWithAReason) {
  struct Case {
    int32_t mode, width, height;
  };
  const Case cases[] = {{0, 640, 480},  {3, 640, 480},  {1, 63, 64}, {1, 64, 63},
                        {1, 1921, 480}, {1, 640, 1081}, {2, 0, 480}, {2, 640, 0},
                        {1, -640, 480}, {1, 640, -480}, {1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.width << " x " << c.height);
    EXPECT_EQ(ZVCreateWindow("bad", c.mode, c.width, c.height), ZV_ERR_BAD_ARGUMENT);
    EXPECT_STRNE(ZVGetError(), "");
    EXPECT_EQ(ZVInitWindow("bad", c.mode, c.width, c.height), ZV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ZVEnd(), ZV_ERR_NOT_INITIALISED);  // nothing started
  }
  EXPECT_EQ(WindowTitled("bad"), nullptr);
}

TEST_F(HostTest, ThePictureSizeMakesSurfaceZeroAndThePresentedFrame) {
  struct Case {
    int32_t width, height, made_width, made_height;
  };
  const Case cases[] = {{0, 0, 640, 480},
                        {64, 64, 64, 64},
                        {320, 240, 320, 240},
                        {1920, 1080, 1920, 1080},
                        {101, 67, 101, 67}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ASSERT_EQ(ZVInitWindow("size", ZV_WINDOWED, c.width, c.height), ZV_OK) << ZVGetError();
    int32_t w = 0, h = 0, pitch = 0;
    uint8_t* p = ZVGetSurfacePtr(0, &w, &h, &pitch);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, c.made_width);
    EXPECT_EQ(h, c.made_height);
    // A picture whose every row and column differs: the frame keeps it all.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) p[y * pitch + x] = static_cast<uint8_t>(x * 3 + y * 7);
    }
    ASSERT_EQ(ZVUpdate(0), ZV_OK);
    int32_t fw = 0, fh = 0;
    const uint32_t* frame = ZVTestPresentedFrame(&fw, &fh);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(fw, w);
    ASSERT_EQ(fh, h);
    ZVPaletteEntry palette[256];
    ZVGetPaletteEntries(palette, 0, 256);
    for (int y = 0; y < h; y += h / 7) {
      for (int x = 0; x < w; x += w / 9) {
        const ZVPaletteEntry& e = palette[static_cast<uint8_t>(x * 3 + y * 7)];
        ASSERT_EQ(frame[y * w + x], (uint32_t{e.red} << 16) | (e.green << 8) | e.blue)
            << x << "," << y;
      }
    }
    ASSERT_NE(WindowTitled("size"), nullptr);
    ASSERT_EQ(ZVEnd(), ZV_OK);
    EXPECT_EQ(WindowTitled("size"), nullptr) << "ZVEnd closes the window of ZVInitWindow";
  }
}

// On the offscreen platform's single 800 x 800 screen: the largest whole
// factor within three quarters of the screen, but at least up to 640 wide
// or 480 high where that fits; the picture fills the window in blocks.
TEST_F(HostTest, AWindowedPictureIsScaledByAWholeFactor) {
  ASSERT_GT(ZVCreateWindow("probe", ZV_WINDOWED, 0, 0), 0);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (OnX11() || !screen || screen->availableGeometry().size() != QSize(800, 800)) {
    GTEST_SKIP() << "needs the offscreen platform's 800 x 800 screen, not "
                 << screen->availableGeometry().width() << " x "
                 << screen->availableGeometry().height();
  }
  struct Case {
    int32_t width, height, scale;
  };
  // 64 x 64 by the first rule (576 x 576 fits in 600 x 600); 160 x 120
  // (480 x 360) raised to 640 x 480 by the second; 200 x 100 up to 800 x
  // 400, which still fits the screen.
  const Case cases[] = {{320, 240, 2}, {640, 480, 1}, {64, 64, 9},
                        {200, 100, 4}, {160, 120, 4}, {1920, 1080, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ASSERT_EQ(ZVInitWindow("scaled", ZV_WINDOWED, c.width, c.height), ZV_OK);
    QWidget* window = WindowTitled("scaled");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(c.width, c.height) * c.scale);
    PaintDiagonals();
    ASSERT_EQ(ZVUpdate(0), ZV_OK);
    const QImage shot = window->screen()
                            ->grabWindow(window->winId(), 0, 0, window->width(), window->height())
                            .toImage();
    ZVPaletteEntry palette[256];
    ZVGetPaletteEntries(palette, 0, 256);
    if (c.width * c.scale <= 800) {
      for (int y = 0; y < c.height; y += 13) {
        for (int x = 0; x < c.width; x += 11) {
          for (const int corner : {0, c.scale - 1}) {
            ASSERT_EQ(shot.pixel(x * c.scale + corner, y * c.scale + corner),
                      DiagonalColour(palette, x, y))
                << x << "," << y;
          }
        }
      }
    }
    ASSERT_EQ(ZVEnd(), ZV_OK);
  }
}

// Full screen: the largest whole factor that fits the screen, centred on
// black; 320 x 240 on the 800 x 800 screen shows at 2x, at (80, 160).
TEST_F(HostTest, AFullScreenPictureIsScaledByAWholeFactorAndCentred) {
  const intptr_t probe = ZVCreateWindow("probe", ZV_WINDOWED, 0, 0);
  ASSERT_GT(probe, 0);
  ASSERT_EQ(ZVDestroyWindow(probe), ZV_OK);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (OnX11() || !screen || screen->geometry().size() != QSize(800, 800)) {
    GTEST_SKIP() << "needs the offscreen platform's 800 x 800 screen";
  }
  ASSERT_EQ(ZVInitWindow("full", ZV_FULLSCREEN, 320, 240), ZV_OK);
  QWidget* window = WindowTitled("full");
  ASSERT_NE(window, nullptr);
  int32_t width = 0, height = 0;
  ZVGetSurfacePtr(0, &width, &height, nullptr);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  PaintDiagonals();
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  ASSERT_EQ(window->size(), QSize(800, 800));
  const QImage shot = screen->grabWindow(window->winId(), 0, 0, 800, 800).toImage();
  ZVPaletteEntry palette[256];
  ZVGetPaletteEntries(palette, 0, 256);
  const QRect picture(80, 160, 640, 480);
  for (int y = 0; y < 800; y += 7) {
    for (int x = 0; x < 800; x += 7) {
      const QRgb expected = picture.contains(x, y)
                                ? DiagonalColour(palette, (x - 80) / 2, (y - 160) / 2)
                                : qRgb(0, 0, 0);
      ASSERT_EQ(shot.pixel(x, y), expected) << x << "," << y;
    }
  }
  ASSERT_EQ(ZVEnd(), ZV_OK);
}

TEST_F(HostTest, AForeignWindowIsRefusedWithAReasonAndNothingOnStderr) {
  // An X11 window id, and a surface number: neither names a window of ours.
  for (const intptr_t foreign : {intptr_t{0x2400007}, intptr_t{5}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZVInit(ZV_WINDOWED, foreign), ZV_ERR_DISPLAY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(std::string(ZVGetError()).find("X11 window id"), std::string::npos) << ZVGetError();
    EXPECT_EQ(ZVEnd(), ZV_ERR_NOT_INITIALISED);
  }
  // Window 0 stays headless at 640 x 480.
  ASSERT_EQ(ZVInit(ZV_WINDOWED, 0), ZV_OK);
  int32_t w = 0, h = 0;
  EXPECT_NE(ZVGetSurfacePtr(0, &w, &h, nullptr), nullptr);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// The library started the window system: Qt's warnings stay off stderr,
// and the last one joins the detail of a window's failure.
TEST_F(HostTest, TheWindowSystemsWarningsReachTheDetailNotStderr) {
  if (std::getenv("ZELV_DEBUG")) GTEST_SKIP() << "ZELV_DEBUG=1 lets the warnings through";
  if (QCoreApplication::instance()) GTEST_SKIP() << "the window system runs already";
  const intptr_t window = ZVCreateWindow("warned", ZV_WINDOWED, 0, 0);
  ASSERT_GT(window, 0) << ZVGetError();
  ASSERT_EQ(ZVInit(ZV_WINDOWED, window), ZV_OK);
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  testing::internal::CaptureStderr();
  qWarning("a warning of the window system");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The window closed under the library: its next frame fails, and says
  // what the window system said.
  ASSERT_EQ(ZVDestroyWindow(window), ZV_OK);
  EXPECT_EQ(ZVUpdate(0), ZV_ERR_DISPLAY);
  EXPECT_NE(std::string(ZVGetError()).find("a warning of the window system"), std::string::npos)
      << ZVGetError();
}

TEST_F(HostTest, WindowsAreClosedByTheirOwnerOnly) {
  const intptr_t window = ZVCreateWindow("mine", ZV_WINDOWED, 320, 200);
  ASSERT_GT(window, 0) << ZVGetError();
  ASSERT_EQ(ZVInit(ZV_WINDOWED, window), ZV_OK);
  int32_t w = 0, h = 0;
  ZVGetSurfacePtr(0, &w, &h, nullptr);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  // The library does not close a window it did not make ...
  ASSERT_EQ(ZVEnd(), ZV_OK);
  EXPECT_NE(WindowTitled("mine"), nullptr);
  // ... the program does; once.
  EXPECT_EQ(ZVDestroyWindow(window), ZV_OK);
  EXPECT_EQ(WindowTitled("mine"), nullptr);
  EXPECT_EQ(ZVDestroyWindow(window), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVDestroyWindow(0), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVInit(ZV_WINDOWED, window), ZV_ERR_DISPLAY) << "a closed window is gone";

  // ZVInitWindow's window is ZVEnd's to close; a second start is refused.
  ASSERT_EQ(ZVInitWindow("owned", ZV_WINDOWED, 0, 0), ZV_OK);
  EXPECT_EQ(ZVInitWindow("second", ZV_WINDOWED, 0, 0), ZV_ERR_ALREADY_INITIALISED);
  EXPECT_EQ(WindowTitled("second"), nullptr);
  // A window closed under the running library: presents fail cleanly.
  const intptr_t other = ZVCreateWindow("other", ZV_WINDOWED, 0, 0);
  ASSERT_GT(other, 0);
  EXPECT_EQ(ZVDestroyWindow(other), ZV_OK);
  EXPECT_EQ(ZVUpdate(0), ZV_OK);
}

TEST_F(HostTest, WithoutADisplayTheWindowIsRefusedWithAReason) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "the window system runs already";
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZVCreateWindow("none", ZV_WINDOWED, 0, 0), ZV_ERR_DISPLAY);
  EXPECT_EQ(ZVInitWindow("none", ZV_FULLSCREEN, 0, 0), ZV_ERR_DISPLAY);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(std::string(ZVGetError()), "no display: DISPLAY and WAYLAND_DISPLAY are unset");
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "no invisible window system started";
  EXPECT_EQ(ZVEnd(), ZV_ERR_NOT_INITIALISED);
}

// ---- Events ---------------------------------------------------------------

TEST_F(HostTest, EventRoutinesWithoutAWindow) {
  ZVEvent e;
  EXPECT_EQ(ZVPollEvent(&e), 0);
  EXPECT_EQ(ZVPollEvent(nullptr), 0);
  EXPECT_EQ(ZVWaitEvent(&e, 0), ZV_ERR_DISPLAY);
  EXPECT_EQ(ZVWaitEvent(&e, -1), ZV_ERR_DISPLAY) << "nothing could ever come";
  EXPECT_EQ(ZVWaitEvent(&e, -2), ZV_ERR_BAD_ARGUMENT);
  for (const int32_t key : {-1, 256, 100000}) EXPECT_EQ(ZVKeyDown(key), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVKeyDown(ZV_KEY_ESCAPE), 0);
  EXPECT_EQ(ZVQuitRequested(), 0);
}

TEST_F(HostTest, CloseAndSigtermAskToQuitAndTheWindowStays) {
  ASSERT_EQ(ZVInitWindow("quit", ZV_WINDOWED, 0, 0), ZV_OK);
  Drain();
  EXPECT_EQ(ZVQuitRequested(), 0);
  QWidget* window = WindowTitled("quit");
  ASSERT_NE(window, nullptr);
  window->close();  // the Close command, as the title bar's button sends it
  std::vector<ZVEvent> events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, ZV_EVENT_QUIT);
  EXPECT_EQ(ZVQuitRequested(), 1);
  EXPECT_TRUE(window->isVisible()) << "the program decides";

  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_TRUE(WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_QUIT; }, nullptr));
  EXPECT_EQ(ZVUpdate(0), ZV_OK);

  // A new window after the last one closed starts afresh.
  ASSERT_EQ(ZVEnd(), ZV_OK);
  ASSERT_EQ(ZVInitWindow("again", ZV_WINDOWED, 0, 0), ZV_OK);
  EXPECT_EQ(ZVQuitRequested(), 0);
}

TEST_F(HostTest, HidingAndShowingTellTheDisplayLostAndRestored) {
  ASSERT_EQ(ZVInitWindow("lost", ZV_WINDOWED, 0, 0), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 8, 8), ZV_OK);
  ASSERT_EQ(ZVFillMemory(1, 5), ZV_OK);
  Drain();
  QWidget* window = WindowTitled("lost");
  ASSERT_NE(window, nullptr);
  window->hide();
  std::vector<ZVEvent> seen;
  ASSERT_TRUE(
      WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_DISPLAY_LOST; }, &seen));
  window->show();
  ASSERT_TRUE(
      WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_DISPLAY_RESTORED; }, &seen));
  // The library saw the same loss: surface 1 was cleared.
  EXPECT_EQ(ZVRestore(), 1);
  EXPECT_EQ(zelv_test::Pixels(1), std::vector<uint8_t>(64, 0));
}

// ---- Time -----------------------------------------------------------------

TEST_F(HostTest, TicksRiseAndDelaysLastAtLeastTheirTime) {
  uint32_t last = ZVGetTicks();
  for (int i = 0; i < 1000; ++i) {
    const uint32_t now = ZVGetTicks();
    ASSERT_GE(now, last);
    last = now;
  }
  for (const int32_t ms : {0, 1, 30, 120}) {
    const uint32_t before = ZVGetTicks();
    ASSERT_EQ(ZVDelay(ms), ZV_OK);
    EXPECT_GE(ZVGetTicks() - before, static_cast<uint32_t>(ms));
  }
  EXPECT_EQ(ZVDelay(-1), ZV_ERR_BAD_ARGUMENT);
  // The same with a window, whose events run meanwhile.
  ASSERT_EQ(ZVInitWindow("delay", ZV_WINDOWED, 0, 0), ZV_OK);
  const uint32_t before = ZVGetTicks();
  ASSERT_EQ(ZVDelay(120), ZV_OK);
  EXPECT_GE(ZVGetTicks() - before, 120u);
  Drain();
  const uint32_t waited_from = ZVGetTicks();
  ZVEvent e;
  EXPECT_EQ(ZVWaitEvent(&e, 80), 0);
  EXPECT_GE(ZVGetTicks() - waited_from, 80u);
}

TEST_F(HostTest, TheNanosecondClockAgreesWithTheTicksAndRises) {
  int64_t last = ZVGetTimeNs();
  EXPECT_GE(last, 0);
  for (int i = 0; i < 1000; ++i) {
    const int64_t before = ZVGetTimeNs();
    const uint32_t ticks = ZVGetTicks();
    const int64_t after = ZVGetTimeNs();
    ASSERT_GE(before, last);
    ASSERT_LE(before / 1'000'000, int64_t{ticks});
    ASSERT_GE(after / 1'000'000, int64_t{ticks});
    last = after;
  }
}

TEST_F(HostTest, AFrameRateOutsideItsRangeIsRefusedWithADetail) {
  for (const int32_t rate : {-1, 1001, INT32_MIN, INT32_MAX}) {
    ZVClearError();
    EXPECT_EQ(ZVSetFrameRate(rate), ZV_ERR_BAD_ARGUMENT) << rate;
    EXPECT_NE(std::string(ZVGetError()), "") << rate;
  }
  for (const int32_t rate : {0, 1, 60, 1000}) EXPECT_EQ(ZVSetFrameRate(rate), ZV_OK) << rate;
  EXPECT_EQ(ZVSetFrameRate(0), ZV_OK);
}

// Frame k of a paced run is due k / rate seconds after the first frame
// began, and the first began after `start`: no paced ZVUpdate may return
// before start + k / rate, headless (a sleep) or with a window (its events
// run meanwhile), whatever the machine's load (a late frame starts the
// count again, later).
TEST_F(HostTest, APacedUpdateNeverReturnsBeforeItsFrameIsDue) {
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "headless");
    ASSERT_EQ(window ? ZVInitWindow("paced", ZV_WINDOWED, 320, 240) : ZVInit(ZV_WINDOWED, 0), ZV_OK)
        << ZVGetError();
    for (const int32_t rate : {50, 60, 240}) {
      ASSERT_EQ(ZVSetFrameRate(rate), ZV_OK);
      const int64_t start = ZVGetTimeNs();
      for (int64_t k = 0; k < 12; ++k) {
        ASSERT_EQ(ZVUpdate(0), ZV_OK);
        ASSERT_GE(ZVGetTimeNs(), start + k * 1'000'000'000 / rate)
            << "frame " << k << " at " << rate;
      }
    }
    ASSERT_EQ(ZVSetFrameRate(0), ZV_OK);
    ZVEnd();
  }
}

// ---- Pictures -------------------------------------------------------------

TEST_F(HostTest, BmpFilesBecomeBitmapsForSprites) {
  TempDir dir("zelv-host");
  const std::vector<uint32_t> colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  std::vector<uint8_t> pixels(5 * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 4);
  test_support::WriteFile(dir.path() / "pic.bmp", zelv_test::Bmp8(5, 3, colors, pixels));
  test_support::WriteFile(dir.path() / "text.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M'});
  std::vector<uint8_t> cut = zelv_test::Bmp8(5, 3, colors, pixels);
  cut.resize(30);
  test_support::WriteFile(dir.path() / "cut.bmp", cut);

  // Relative to the current folder, as fopen takes it; no ZVInit needed.
  const std::string here = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  int32_t w = 0, h = 0;
  const intptr_t bitmap = ZVLoadBitmap("pic.bmp", &w, &h);
  ASSERT_EQ(chdir(here.c_str()), 0);
  ASSERT_GT(bitmap, 0) << ZVGetError();
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);

  ASSERT_EQ(ZVInit(ZV_WINDOWED, 0), ZV_OK);
  ASSERT_EQ(ZVCreateSprite(1, bitmap, w, h), ZV_OK);
  // Black, red, lime and blue are entries 0, 9, 10 and 12 of the default palette.
  const uint8_t index_of[] = {0, 9, 10, 12};
  std::vector<uint8_t> expected;
  for (uint8_t p : pixels) expected.push_back(index_of[p]);
  EXPECT_EQ(zelv_test::Pixels(1), expected);
  ASSERT_EQ(ZVCreateSurface(2, 5, 3), ZV_OK);
  EXPECT_EQ(ZVCopyBitmap(2, bitmap), ZV_OK);
  EXPECT_EQ(zelv_test::Pixels(2), expected);

  EXPECT_EQ(ZVFreeBitmap(bitmap), ZV_OK);
  EXPECT_EQ(ZVFreeBitmap(bitmap), ZV_ERR_BAD_BITMAP);
  EXPECT_EQ(ZVCopyBitmap(2, bitmap), ZV_ERR_BAD_BITMAP);
  EXPECT_EQ(ZVFreeBitmap(0), ZV_ERR_BAD_BITMAP);
  EXPECT_EQ(zelv_test::Pixels(1), expected) << "the sprite keeps its pixels";

  struct Bad {
    std::string path, reason;
  };
  const Bad bad[] = {{(dir.path() / "missing.bmp").string(), "No such file or directory"},
                     {dir.path().string(), "Is a directory"},
                     {(dir.path() / "text.bmp").string(), "neither a BMP nor a PNG file"},
                     {(dir.path() / "cut.bmp").string(), "ends inside its headers"},
                     {"", "no file name"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.path);
    w = h = -5;
    EXPECT_EQ(ZVLoadBitmap(b.path.c_str(), &w, &h), ZV_ERR_BAD_FILE);
    const std::string why = ZVGetError();
    EXPECT_NE(why.find(b.path), std::string::npos) << why;
    EXPECT_NE(why.find(b.reason), std::string::npos) << why;
    EXPECT_EQ(w, -5) << "sizes untouched on failure";
  }
  EXPECT_EQ(ZVLoadBitmap(nullptr, &w, &h), ZV_ERR_BAD_ARGUMENT);
}

// ---- Text -----------------------------------------------------------------

// Surface n filled with `background`.
void Filled(int32_t n, int32_t w, int32_t h, uint8_t background) {
  ASSERT_EQ(ZVCreateSurface(n, w, h), ZV_OK);
  ASSERT_EQ(ZVFillMemory(n, background), ZV_OK);
}

TEST_F(HostTest, TextInksOnlyItsGlyphsInTheGivenIndexWithinItsCell) {
  ASSERT_EQ(ZVInit(ZV_WINDOWED, 0), ZV_OK);
  constexpr int32_t kW = 200, kH = 60, kX = 7, kY = 11, kSize = 24;
  for (const char* face : {static_cast<const char*>(nullptr), "DejaVu Serif"}) {
    SCOPED_TRACE(face ? face : "default face");
    Filled(1, kW, kH, 3);
    const int32_t width = ZVDrawText(1, kX, kY, "Hg café ½", 200, face, kSize);
    ASSERT_GT(width, 0);
    EXPECT_EQ(ZVTextWidth("Hg café ½", face, kSize), width);
    const std::vector<uint8_t> pixels = zelv_test::Pixels(1);
    int inked = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const uint8_t p = pixels[y * kW + x];
        if (p == 3) continue;
        ASSERT_EQ(p, 200) << "only the text's index, no background box: " << x << "," << y;
        ASSERT_TRUE(y >= kY && y < kY + kSize && x >= kX && x < kX + width) << x << "," << y;
        ++inked;
      }
    }
    EXPECT_GT(inked, 100);
  }
}

TEST_F(HostTest, TextIsUtf8) {
  // In a face of one width per character, "é" is one character, not the two
  // half-width katakana that its bytes are in Shift-JIS.
  const char* mono = "DejaVu Sans Mono";
  const int32_t e = ZVTextWidth("e", mono, 20);
  ASSERT_GT(e, 0);
  EXPECT_EQ(ZVTextWidth("\xC3\xA9", mono, 20), e);
  EXPECT_EQ(ZVTextWidth("caf\xC3\xA9", mono, 20), 4 * e);
  EXPECT_EQ(ZVTextWidth("\xE2\x82\xAC\xF0\x9F\x99\x82", mono, 20), 2 * e) << "3 and 4 byte forms";
  // Bytes that are no UTF-8 are one replacement glyph each, never skipped
  // nor read past the end.
  EXPECT_GT(ZVTextWidth("\xFF", mono, 20), 0);
  EXPECT_GT(ZVTextWidth("a\xC3", mono, 20), e);
  EXPECT_EQ(ZVTextWidth("", mono, 20), 0);

  ASSERT_EQ(ZVInit(ZV_WINDOWED, 0), ZV_OK);
  Filled(1, 40, 30, 0);
  Filled(2, 40, 30, 0);
  ZVDrawText(1, 0, 0, "e", 15, mono, 20);
  ZVDrawText(2, 0, 0, "\xC3\xA9", 15, mono, 20);
  EXPECT_NE(zelv_test::Pixels(1), zelv_test::Pixels(2)) << "the accent shows";
}

TEST_F(HostTest, TextKeepsToTheClipRectangleAndRefusesBadArguments) {
  EXPECT_EQ(ZVDrawText(0, 0, 0, "x", 1, nullptr, 10), ZV_ERR_NOT_INITIALISED);
  ASSERT_EQ(ZVInit(ZV_WINDOWED, 0), ZV_OK);
  Filled(1, 64, 40, 9);
  ASSERT_EQ(ZVSetClipRect(1, 10, 5, 30, 25), ZV_OK);
  const int32_t width = ZVDrawText(1, 0, 0, "WWWW", 77, nullptr, 40);
  EXPECT_EQ(width, ZVTextWidth("WWWW", nullptr, 40)) << "the whole line's width, drawn or not";
  const std::vector<uint8_t> pixels = zelv_test::Pixels(1);
  int inked = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 5 && y < 25;
      if (!inside) {
        ASSERT_EQ(pixels[y * 64 + x], 9) << x << "," << y;
      }
      inked += pixels[y * 64 + x] == 77;
    }
  }
  EXPECT_GT(inked, 0);
  ASSERT_EQ(ZVSetClipRect(1, 0, 0, 0, 0), ZV_OK);
  EXPECT_EQ(ZVDrawText(1, 0, 0, "WWWW", 77, nullptr, 40), width) << "an empty clip draws nothing";

  EXPECT_EQ(ZVDrawText(7, 0, 0, "x", 1, nullptr, 10), ZV_ERR_BAD_SURFACE);
  EXPECT_EQ(ZVDrawText(1, 0, 0, nullptr, 1, nullptr, 10), ZV_ERR_BAD_ARGUMENT);
  for (const int32_t index : {-1, 256}) {
    EXPECT_EQ(ZVDrawText(1, 0, 0, "x", index, nullptr, 10), ZV_ERR_BAD_ARGUMENT);
  }
  for (const int32_t size : {0, -3, 1001}) {
    EXPECT_EQ(ZVDrawText(1, 0, 0, "x", 1, nullptr, size), ZV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ZVTextWidth("x", nullptr, size), ZV_ERR_BAD_ARGUMENT);
  }
  EXPECT_EQ(ZVTextWidth(nullptr, nullptr, 10), ZV_ERR_BAD_ARGUMENT);
}

// ---- Real keys, under a virtual X server ----------------------------------

class HostX11Test : public HostTest {
 protected:
  void SetUp() override {
    if (!std::getenv("ZELV_HOST_X11")) GTEST_SKIP() << "runs under tools/with-xvfb only";
    ASSERT_EQ(ZVInitWindow("keys", ZV_WINDOWED, 320, 240), ZV_OK) << ZVGetError();
    // Keys go to the window that has the focus: wait until it is ours.
    ASSERT_TRUE(OnX11());
    ASSERT_TRUE(
        WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_FOCUS_GAINED; }, nullptr));
    Drain();
  }
};

TEST_F(HostX11Test, KeyPressesArriveAsEventsAndState) {
  Shell("xdotool keydown a");
  std::vector<ZVEvent> seen;
  ASSERT_TRUE(
      WaitForEvent([](const ZVEvent& e) { return IsKey(e, ZV_EVENT_KEY_DOWN, ZV_KEY_A); }, &seen));
  EXPECT_EQ(seen.back().repeat, 0);
  EXPECT_EQ(seen.back().modifiers, 0);
  EXPECT_EQ(ZVKeyDown(ZV_KEY_A), 1);
  EXPECT_EQ(ZVKeyDown(ZV_KEY_A), 1) << "held: still down";
  Shell("xdotool keyup a");
  ASSERT_TRUE(
      WaitForEvent([](const ZVEvent& e) { return IsKey(e, ZV_EVENT_KEY_UP, ZV_KEY_A); }, nullptr));
  EXPECT_EQ(ZVKeyDown(ZV_KEY_A), 0);

  // Each named key reaches the program by its code; Shift is told as a key
  // and as a modifier of the keys pressed with it.
  Shell(
      "xdotool key --delay 30 Escape Return space Tab BackSpace F1 F12 Left Up Right Down 0 9 "
      "shift+z");
  const int32_t codes[] = {ZV_KEY_ESCAPE,    ZV_KEY_ENTER, ZV_KEY_SPACE, ZV_KEY_TAB,
                           ZV_KEY_BACKSPACE, ZV_KEY_F1,    ZV_KEY_F12,   ZV_KEY_LEFT,
                           ZV_KEY_UP,        ZV_KEY_RIGHT, ZV_KEY_DOWN,  ZV_KEY_0,
                           ZV_KEY_9,         ZV_KEY_SHIFT, ZV_KEY_Z};
  seen.clear();
  ASSERT_TRUE(WaitForEvent([](const ZVEvent& e) { return IsKey(e, ZV_EVENT_KEY_UP, ZV_KEY_SHIFT); },
                           &seen));
  std::vector<int32_t> downs;
  for (const ZVEvent& e : seen) {
    if (e.type == ZV_EVENT_KEY_DOWN) downs.push_back(e.key);
    if (IsKey(e, ZV_EVENT_KEY_DOWN, ZV_KEY_Z)) {
      EXPECT_EQ(e.modifiers, ZV_MOD_SHIFT);
    }
  }
  EXPECT_EQ(downs, std::vector<int32_t>(std::begin(codes), std::end(codes)));
}

TEST_F(HostX11Test, AQuickTapIsSeenOnceByTheKeyState) {
  Shell("xdotool key --delay 1 Escape");
  // Pressed and let go before anyone asked: one read sees it, the next not.
  ZVDelay(300);
  EXPECT_EQ(ZVKeyDown(ZV_KEY_ESCAPE), 1);
  EXPECT_EQ(ZVKeyDown(ZV_KEY_ESCAPE), 0);
}

TEST_F(HostX11Test, AHeldKeyRepeatsAsKeyDowns) {
  Shell("xdotool keydown x");
  // Held past the X server's repeat delay, however long a busy machine
  // takes to get there.
  std::vector<ZVEvent> seen;
  int downs = 0;
  ASSERT_TRUE(WaitForEvent(
      [&downs](const ZVEvent& e) { return IsKey(e, ZV_EVENT_KEY_DOWN, ZV_KEY_X) && ++downs == 3; },
      &seen));
  EXPECT_EQ(ZVKeyDown(ZV_KEY_X), 1);
  Shell("xdotool keyup x");
  ASSERT_TRUE(
      WaitForEvent([](const ZVEvent& e) { return IsKey(e, ZV_EVENT_KEY_UP, ZV_KEY_X); }, &seen));
  EXPECT_EQ(ZVKeyDown(ZV_KEY_X), 0);
  ASSERT_TRUE(IsKey(seen.front(), ZV_EVENT_KEY_DOWN, ZV_KEY_X));
  EXPECT_EQ(seen.front().repeat, 0);
  // The repeats that the window system marks as such come without key-ups
  // (on a busy machine it may tell one as a release and a new press).
  for (std::size_t i = 1; i < seen.size(); ++i) {
    if (seen[i].repeat) {
      EXPECT_TRUE(IsKey(seen[i], ZV_EVENT_KEY_DOWN, ZV_KEY_X));
      EXPECT_FALSE(IsKey(seen[i - 1], ZV_EVENT_KEY_UP, ZV_KEY_X));
    }
  }
}

TEST_F(HostX11Test, ALoopThatOnlyPresentsSeesEscAndClose) {
  // while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) ZVUpdate(0);
  for (const std::string& how :
       {std::string("xdotool key Escape"), std::string(XCLOSE_PATH) + " keys"}) {
    SCOPED_TRACE(how);
    Shell("(sleep 0.3; " + how + ") &");
    QElapsedTimer clock;
    clock.start();
    int frames = 0;
    while (!ZVQuitRequested() && !ZVKeyDown(ZV_KEY_ESCAPE)) {
      ASSERT_LT(clock.elapsed(), 20000) << "the loop never heard it";
      ZVFillMemory(0, frames++ & 255);
      ASSERT_EQ(ZVUpdate(0), ZV_OK);
    }
    EXPECT_GT(frames, 0);
    // The loop may have seen Esc before it went up again.
    while (ZVKeyDown(ZV_KEY_ESCAPE) == 1) {
      ASSERT_LT(clock.elapsed(), 20000) << "Esc never went up";
      ZVDelay(10);
    }
  }
  EXPECT_EQ(ZVQuitRequested(), 1);
}

TEST_F(HostX11Test, ADelayKeepsTheWindowAnswering) {
  Shell("(sleep 0.2; " + std::string(XCLOSE_PATH) + " keys) &");
  QElapsedTimer clock;
  clock.start();
  while (!ZVQuitRequested()) {
    ASSERT_LT(clock.elapsed(), 20000) << "the Close command never came through";
    ZVDelay(50);
  }
}

// ---- The mouse, under a virtual X server ----------------------------------
//
// Real pointer motion, clicks and wheel turns (XTest, through xdotool) at
// known pixels of the picture. The same cases run on a 1024 x 768 screen
// (a 640 x 480 picture at 1x, 320 x 240 at 2x) and on 1920 x 1080 screens
// that the desktop scales by Xft.dpi 192 (whole device factors 2 and 4) and
// by QT_SCALE_FACTOR 1.5 (device factor 1.5, pixels 1 or 2 wide, and 3):
// see CMakeLists.txt. Each picture also runs full screen, where the black
// border lies around it.

struct MouseCase {
  const char* title;
  int32_t mode;
  int32_t width, height;
};

class HostMouseTest : public HostTest, public ::testing::WithParamInterface<MouseCase> {
 protected:
  void SetUp() override {
    if (!std::getenv("ZELV_HOST_X11")) GTEST_SKIP() << "runs under tools/with-xvfb only";
    const MouseCase& c = GetParam();
    ASSERT_EQ(ZVInitWindow(c.title, c.mode, c.width, c.height), ZV_OK) << ZVGetError();
    ASSERT_TRUE(OnX11());
    ASSERT_TRUE(
        WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_FOCUS_GAINED; }, nullptr));
    QWidget* window = WindowTitled(c.title);
    ASSERT_NE(window, nullptr);
    window_id_ = std::to_string(window->winId());
    // The window's own pixels, which the pointer moves over.
    const qreal ratio = window->devicePixelRatioF();
    device_ = QSize(qRound(window->width() * ratio), qRound(window->height() * ratio));
    // Windowed, the picture fills the window; full screen, the largest
    // whole factor that fits, centred.
    if (c.mode == ZV_FULLSCREEN) {
      const int factor = std::min(device_.width() / c.width, device_.height() / c.height);
      shown_ = QRect(QPoint((device_.width() - c.width * factor) / 2,
                            (device_.height() - c.height * factor) / 2),
                     QSize(c.width, c.height) * factor);
    } else {
      shown_ = QRect(QPoint(0, 0), device_);
    }
    ZVUpdate(0);
    Drain();
  }

  // The first and the last pixel of the window that show frame column or
  // row `p` (the present's rule: pixel d shows d * frame / shown).
  static int First(int p, int origin, int shown, int frame) {
    return origin + static_cast<int>((int64_t{p} * shown + frame - 1) / frame);
  }
  static int Last(int p, int origin, int shown, int frame) {
    return First(p + 1, origin, shown, frame) - 1;
  }

  // Moves the pointer to pixel (x, y) of the window and waits for the
  // motion event at picture pixel `want`.
  void MoveTo(int x, int y, QPoint want) {
    SCOPED_TRACE("window pixel " + std::to_string(x) + ", " + std::to_string(y));
    Shell("xdotool mousemove --window " + window_id_ + " " + std::to_string(x) + " " +
          std::to_string(y));
    std::vector<ZVEvent> seen;
    const bool arrived = WaitForEvent(
        [want](const ZVEvent& e) {
          return e.type == ZV_EVENT_MOUSE_MOTION && e.x == want.x() && e.y == want.y();
        },
        &seen);
    std::string told;
    for (const ZVEvent& e : seen) {
      told += " (" + std::to_string(e.type) + ": " + std::to_string(e.x) + ", " +
              std::to_string(e.y) + ")";
    }
    ASSERT_TRUE(arrived) << "no motion to " << want.x() << ", " << want.y() << "; seen:" << told;
    int32_t sx = 0, sy = 0;
    ZVGetMouseState(&sx, &sy);
    EXPECT_EQ(QPoint(sx, sy), want);
  }

  // Clicks (or turns the wheel) with xdotool's button `number`, keys held,
  // and returns the events up to the one that `done` accepts.
  std::vector<ZVEvent> Press(const std::string& xdotool,
                             const std::function<bool(const ZVEvent&)>& done) {
    Shell("xdotool " + xdotool);
    std::vector<ZVEvent> seen;
    EXPECT_TRUE(WaitForEvent(done, &seen)) << xdotool;
    return seen;
  }

  std::string window_id_;
  QSize device_;
  QRect shown_;
};

TEST_P(HostMouseTest, MotionGivesThePicturePixelUnderThePointer) {
  const MouseCase& c = GetParam();
  const QPoint pixels[] = {{0, 0},           {c.width - 1, c.height - 1},
                           {17, 5},          {c.width / 2, c.height / 3},
                           {c.width - 1, 0}, {0, c.height - 1}};
  for (const QPoint& p : pixels) {
    SCOPED_TRACE("picture pixel " + std::to_string(p.x()) + ", " + std::to_string(p.y()));
    // Both ends of the pixel's block: the whole block means that pixel.
    // Motion is told when the pixel changes: the pointer goes to another
    // one, on the other side of the picture, between the two.
    const QPoint other(p.x() < c.width / 2 ? c.width - 2 : 1, c.height / 2);
    MoveTo(First(p.x(), shown_.x(), shown_.width(), c.width),
           First(p.y(), shown_.y(), shown_.height(), c.height), p);
    MoveTo(First(other.x(), shown_.x(), shown_.width(), c.width),
           First(other.y(), shown_.y(), shown_.height(), c.height), other);
    MoveTo(Last(p.x(), shown_.x(), shown_.width(), c.width),
           Last(p.y(), shown_.y(), shown_.height(), c.height), p);
  }
  if (c.mode == ZV_FULLSCREEN) {
    // The border: places outside the picture, not clamped.
    ASSERT_GT(shown_.x() + shown_.y(), 0) << "no border on this screen";
    const int factor = shown_.width() / c.width;
    MoveTo(0, 0,
           QPoint(-((shown_.x() + factor - 1) / factor), -((shown_.y() + factor - 1) / factor)));
    MoveTo(device_.width() - 1, device_.height() - 1,
           QPoint(c.width + (device_.width() - 1 - shown_.right() - 1) / factor,
                  c.height + (device_.height() - 1 - shown_.bottom() - 1) / factor));
  }
}

TEST_P(HostMouseTest, ButtonsAndTheWheelComeWithThePlaceAndTheModifiers) {
  const MouseCase& c = GetParam();
  const QPoint p(c.width / 3, c.height / 4);
  MoveTo(First(p.x(), shown_.x(), shown_.width(), c.width),
         First(p.y(), shown_.y(), shown_.height(), c.height), p);
  Drain();
  struct Click {
    std::string xdotool;
    int32_t button;
    int32_t modifiers;
  };
  const Click clicks[] = {{"click 1", ZV_BUTTON_LEFT, 0},
                          {"keydown ctrl click 3 keyup ctrl", ZV_BUTTON_RIGHT, ZV_MOD_CTRL},
                          {"keydown shift click 2 keyup shift", ZV_BUTTON_MIDDLE, ZV_MOD_SHIFT}};
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.xdotool);
    const std::vector<ZVEvent> seen = Press(click.xdotool, [&click](const ZVEvent& e) {
      return e.type == ZV_EVENT_BUTTON_UP && e.button == click.button;
    });
    ASSERT_FALSE(seen.empty());
    const ZVEvent* down = nullptr;
    for (const ZVEvent& e : seen) {
      if (e.type == ZV_EVENT_BUTTON_DOWN) down = &e;
    }
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->button, click.button);
    EXPECT_EQ(down->modifiers, click.modifiers);
    EXPECT_EQ(QPoint(down->x, down->y), p);
    EXPECT_EQ(down->key, 0);
    EXPECT_EQ(down->wheel, 0);
    EXPECT_EQ(QPoint(seen.back().x, seen.back().y), p);
  }
  // Each button went down and up between two reads of the state: the next
  // read sees each once, the one after none.
  int32_t x = 0, y = 0;
  EXPECT_EQ(ZVGetMouseState(&x, &y), ZV_BUTTON_LEFT | ZV_BUTTON_RIGHT | ZV_BUTTON_MIDDLE);
  EXPECT_EQ(QPoint(x, y), p);
  EXPECT_EQ(ZVGetMouseState(nullptr, nullptr), 0);

  // A held button is in the state and in the motion events' buttons.
  Shell("xdotool mousedown 1");
  ASSERT_TRUE(
      WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_BUTTON_DOWN; }, nullptr));
  EXPECT_EQ(ZVGetMouseState(nullptr, nullptr), ZV_BUTTON_LEFT);
  EXPECT_EQ(ZVGetMouseState(nullptr, nullptr), ZV_BUTTON_LEFT) << "held: still down";
  Shell("xdotool mousemove_relative 7 7");
  std::vector<ZVEvent> dragged;
  ASSERT_TRUE(
      WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_MOUSE_MOTION; }, &dragged));
  EXPECT_EQ(dragged.back().button, ZV_BUTTON_LEFT);
  Shell("xdotool mouseup 1");
  ASSERT_TRUE(WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_BUTTON_UP; }, nullptr));
  EXPECT_EQ(ZVGetMouseState(nullptr, nullptr), 0);

  // Wheel buttons 4 and 5 are one notch up and one down.
  for (const auto& [xdotool, notches] :
       {std::pair<std::string, int32_t>{"click 4", 1},
        std::pair<std::string, int32_t>{"click 5", -1},
        std::pair<std::string, int32_t>{"keydown alt click 4 keyup alt", 1}}) {
    SCOPED_TRACE(xdotool);
    const std::vector<ZVEvent> seen =
        Press(xdotool, [](const ZVEvent& e) { return e.type == ZV_EVENT_WHEEL; });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().wheel, notches);
    EXPECT_EQ(seen.back().modifiers, xdotool.find("alt") != std::string::npos ? ZV_MOD_ALT : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, HostMouseTest,
                         ::testing::Values(MouseCase{"mouse 640 x 480", ZV_WINDOWED, 640, 480},
                                           MouseCase{"mouse 320 x 240", ZV_WINDOWED, 320, 240},
                                           MouseCase{"mouse full screen", ZV_FULLSCREEN, 320, 240}),
                         [](const ::testing::TestParamInfo<MouseCase>& info) {
                           return info.param.mode == ZV_FULLSCREEN
                                      ? std::string("FullScreen")
                                      : "Windowed" + std::to_string(info.param.width);
                         });

TEST_F(HostTest, ThePointerCanBeHiddenOverTheWindows) {
  ASSERT_EQ(ZVInitWindow("pointer", ZV_WINDOWED, 0, 0), ZV_OK) << ZVGetError();
  QWidget* window = WindowTitled("pointer");
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->cursor().shape(), Qt::BlankCursor);
  ASSERT_EQ(ZVShowCursor(0), ZV_OK);
  EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);
  // The choice holds for a window made later.
  const intptr_t second = ZVCreateWindow("second pointer", ZV_WINDOWED, 0, 0);
  ASSERT_GT(second, 0);
  QWidget* later = WindowTitled("second pointer");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->cursor().shape(), Qt::BlankCursor);
  ASSERT_EQ(ZVShowCursor(1), ZV_OK);
  EXPECT_NE(window->cursor().shape(), Qt::BlankCursor);
  EXPECT_NE(later->cursor().shape(), Qt::BlankCursor);
  EXPECT_EQ(ZVShowCursor(2), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVShowCursor(-1), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVDestroyWindow(second), ZV_OK);
}

TEST_F(HostTest, TheMouseStateBeforeAnyPointerIsOutsideAndUp) {
  ASSERT_EQ(ZVInitWindow("no pointer", ZV_WINDOWED, 0, 0), ZV_OK) << ZVGetError();
  int32_t x = 0, y = 0;
  EXPECT_EQ(ZVGetMouseState(&x, &y), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(ZVGetMouseState(nullptr, nullptr), 0);
}

// ---- Windows the player sizes ---------------------------------------------
//
// The window's factor, a window the player resizes, and full screen switched
// while the program runs, checked on the screen as the X server shows it;
// run with the mouse's cases on the plain and the scaled screens.

// The window as the X server shows it, in its own (device) pixels, read
// again (up to 10 s: our pictures go on a connection of their own) until
// `ready` holds.
QImage WindowShot(QWidget* window, const std::function<bool(const QImage&)>& ready) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const QImage shot = window->screen()
                            ->grabWindow(window->winId(), 0, 0, window->width(), window->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (ready(shot) || clock.elapsed() > 10000) return shot;
    ZVDelay(20);
  }
}

// Expects PaintDiagonals' picture of `picture` size in the window: at the
// largest whole factor of the window's pixels, centred on black, when
// `fit`; else filling the window, pixel x of the window showing frame pixel
// x * frame width / window width.
void ExpectPicture(QWidget* window, QSize picture, bool fit) {
  ZVPaletteEntry palette[256];
  ZVGetPaletteEntries(palette, 0, 256);
  auto expected = [&](const QImage& shot, int x, int y) {
    const QSize area = shot.size();
    if (!fit) {
      return DiagonalColour(palette, x * picture.width() / area.width(),
                            y * picture.height() / area.height());
    }
    const int f =
        std::max(1, std::min(area.width() / picture.width(), area.height() / picture.height()));
    const QRect shown(QPoint((area.width() - picture.width() * f) / 2,
                             (area.height() - picture.height() * f) / 2),
                      picture * f);
    return shown.contains(x, y) ? DiagonalColour(palette, (x - shown.x()) / f, (y - shown.y()) / f)
                                : qRgb(0, 0, 0);
  };
  auto matches = [&](const QImage& shot) {
    if (shot.isNull()) return false;
    for (int y = 0; y < shot.height(); y += 7) {
      for (int x = 0; x < shot.width(); x += 7) {
        if (shot.pixel(x, y) != expected(shot, x, y)) return false;
      }
    }
    // The far edges too.
    const int r = shot.width() - 1, b = shot.height() - 1;
    return shot.pixel(r, b) == expected(shot, r, b) && shot.pixel(r, 0) == expected(shot, r, 0) &&
           shot.pixel(0, b) == expected(shot, 0, b);
  };
  const QImage shot = WindowShot(window, matches);
  ASSERT_FALSE(shot.isNull());
  for (int y = 0; y < shot.height(); y += 7) {
    for (int x = 0; x < shot.width(); x += 7) {
      ASSERT_EQ(shot.pixel(x, y), expected(shot, x, y))
          << "window pixel " << x << "," << y << " of " << shot.width() << " x " << shot.height()
          << (fit ? ", fitted" : ", filled");
    }
  }
}

// Runs the window's events until `done` holds (up to 10 s).
bool Eventually(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 10000) return false;
    ZVDelay(20);
  }
  return true;
}

class HostWindowSizeTest : public HostTest {
 protected:
  void SetUp() override {
    if (!std::getenv("ZELV_HOST_X11")) GTEST_SKIP() << "runs under tools/with-xvfb only";
  }

  // Opens a 320 x 240 window with the diagonals presented.
  QWidget* Open(const char* title, int32_t mode = ZV_WINDOWED) {
    EXPECT_EQ(ZVInitWindow(title, mode, 320, 240), ZV_OK) << ZVGetError();
    QWidget* window = WindowTitled(title);
    EXPECT_NE(window, nullptr);
    PaintDiagonals();
    EXPECT_EQ(ZVUpdate(0), ZV_OK);
    return window;
  }

  // The largest whole factor of 320 x 240 within the screen's free area
  // (no window manager: no frame).
  static int Largest(QWidget* window) {
    const QSize room = window->screen()->availableGeometry().size();
    return std::min(room.width() / 320, room.height() / 240);
  }
};

TEST_F(HostWindowSizeTest, TheChosenFactorSizesTheWindowBeforeAndWhileItShows) {
  QWidget* window = Open("default factor");
  ASSERT_NE(window, nullptr);
  const QSize by_default = window->size();
  const int largest = Largest(window);
  ASSERT_GE(largest, 2) << "the screen is too small for these cases";
  ASSERT_EQ(ZVEnd(), ZV_OK);
  struct Case {
    int32_t asked;
    QSize size;
  };
  const Case cases[] = {{1, QSize(320, 240)},
                        {2, QSize(640, 480)},
                        {0, QSize(320, 240) * largest},
                        {64, QSize(320, 240) * largest},
                        {-1, by_default}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.asked);
    // Asked before the window opens: it opens at that size.
    ASSERT_EQ(ZVSetWindowScale(c.asked), ZV_OK);
    window = Open("chosen factor");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), c.size);
    ExpectPicture(window, QSize(320, 240), false);
    ASSERT_EQ(ZVEnd(), ZV_OK);
  }
  // Asked while it shows: the window takes it at once.
  ASSERT_EQ(ZVSetWindowScale(-1), ZV_OK);
  window = Open("changed factor");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ZVSetWindowScale(1), ZV_OK);
  ASSERT_TRUE(Eventually([&] { return window->size() == QSize(320, 240); }));
  ExpectPicture(window, QSize(320, 240), false);
  ASSERT_EQ(ZVSetWindowScale(0), ZV_OK);
  ASSERT_TRUE(Eventually([&] { return window->size() == QSize(320, 240) * largest; }));
  ExpectPicture(window, QSize(320, 240), false);

  for (const int32_t bad : {-2, 65, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(ZVSetWindowScale(bad), ZV_ERR_BAD_ARGUMENT) << bad;
  }
}

TEST_F(HostWindowSizeTest, AResizedWindowShowsTheLargestWholeFactorCentred) {
  ASSERT_EQ(ZVSetWindowResizable(1), ZV_OK);
  QWidget* window = Open("resizable");
  ASSERT_NE(window, nullptr);
  ExpectPicture(window, QSize(320, 240), true);
  const std::string id = std::to_string(window->winId());
  // Sizes in the screen's own pixels, as the player's window manager sets
  // them: wider than high, higher than wide, and just under a whole factor.
  // Multiples of 6, so that each is a whole number of logical pixels at
  // 150 % and 200 % as well.
  const QSize screen = window->screen()->geometry().size() * window->devicePixelRatioF();
  auto whole = [](int pixels) { return pixels / 6 * 6; };
  const QSize sizes[] = {QSize(whole(screen.width() * 9 / 10), whole(screen.height() * 6 / 10)),
                         QSize(whole(screen.width() * 4 / 10), whole(screen.height() * 9 / 10)),
                         QSize(3 * 320 - 6, 2 * 240 + 6)};
  for (const QSize& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    Shell("xdotool windowsize " + id + " " + std::to_string(size.width()) + " " +
          std::to_string(size.height()));
    ASSERT_TRUE(Eventually([&] {
      return qRound(window->width() * window->devicePixelRatioF()) == size.width() &&
             qRound(window->height() * window->devicePixelRatioF()) == size.height();
    }));
    ASSERT_EQ(ZVUpdate(0), ZV_OK);
    ExpectPicture(window, QSize(320, 240), true);
  }
  // Fixed again: the window of the chosen factor, the picture filling it.
  ASSERT_EQ(ZVSetWindowResizable(0), ZV_OK);
  ASSERT_EQ(ZVSetWindowScale(2), ZV_OK);
  ASSERT_TRUE(Eventually([&] { return window->size() == QSize(640, 480); }));
  ExpectPicture(window, QSize(320, 240), false);
  EXPECT_EQ(ZVSetWindowResizable(2), ZV_ERR_BAD_ARGUMENT);
}

TEST_F(HostWindowSizeTest, FullScreenSwitchesWhileRunningByCallAndByAltEnter) {
  QWidget* window = Open("switching");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(
      WaitForEvent([](const ZVEvent& e) { return e.type == ZV_EVENT_FOCUS_GAINED; }, nullptr));
  const QSize windowed = window->size();
  const QSize screen = window->screen()->geometry().size();
  EXPECT_EQ(ZVRestore(), 0);
  EXPECT_EQ(ZVIsFullScreen(), 0);

  ASSERT_EQ(ZVSetFullScreen(1), ZV_OK);
  EXPECT_EQ(ZVIsFullScreen(), 1);
  ASSERT_TRUE(Eventually([&] { return window->size() == screen; }));
  ExpectPicture(window, QSize(320, 240), true);
  ASSERT_EQ(ZVSetFullScreen(0), ZV_OK);
  EXPECT_EQ(ZVIsFullScreen(), 0);
  ASSERT_TRUE(Eventually([&] { return window->size() == windowed; }));
  ExpectPicture(window, QSize(320, 240), false);
  EXPECT_EQ(ZVRestore(), 0) << "switching loses no surface";

  // The player's Alt+Enter, both ways; Enter is not told, Alt is.
  Drain();
  for (const int32_t full : {1, 0}) {
    Shell("xdotool key alt+Return");
    ASSERT_TRUE(Eventually([&] { return ZVIsFullScreen() == full; })) << full;
    ASSERT_TRUE(Eventually([&] { return window->size() == (full ? screen : windowed); }));
    ExpectPicture(window, QSize(320, 240), full == 1);
  }
  for (const ZVEvent& e : Drain()) EXPECT_NE(e.key, ZV_KEY_ENTER) << "type " << e.type;

  // Turned off, Alt+Enter is the program's.
  ASSERT_EQ(ZVSetAltEnter(0), ZV_OK);
  Shell("xdotool key alt+Return");
  std::vector<ZVEvent> seen;
  ASSERT_TRUE(WaitForEvent([](const ZVEvent& e) { return IsKey(e, ZV_EVENT_KEY_UP, ZV_KEY_ENTER); },
                           &seen));
  bool told = false;
  for (const ZVEvent& e : seen) {
    if (IsKey(e, ZV_EVENT_KEY_DOWN, ZV_KEY_ENTER)) told = e.modifiers == ZV_MOD_ALT;
  }
  EXPECT_TRUE(told);
  EXPECT_EQ(ZVIsFullScreen(), 0);
  EXPECT_EQ(window->size(), windowed);
}

TEST_F(HostTest, FullScreenNeedsAWindowOfTheLibrary) {
  EXPECT_EQ(ZVSetFullScreen(1), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVIsFullScreen(), ZV_ERR_NOT_INITIALISED);
  EXPECT_EQ(ZVSetFullScreen(2), ZV_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ZVSetAltEnter(-1), ZV_ERR_BAD_ARGUMENT);
  ASSERT_EQ(ZVInit(ZV_WINDOWED, 0), ZV_OK);
  ZVClearError();
  EXPECT_EQ(ZVSetFullScreen(1), ZV_ERR_DISPLAY);
  EXPECT_NE(std::string(ZVGetError()), "");
  EXPECT_EQ(ZVIsFullScreen(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
