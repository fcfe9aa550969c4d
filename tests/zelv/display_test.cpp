// The library's display in a real form, on Qt's offscreen platform (the
// picture in Qt's backing store) and on X11 (our own images, shared or put):
// the window's size in each mode, the frame on screen and its scale, palette
// changes shown at once and coalesced with a present, frames kept off the
// window, and losses of the
// display.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "../support/allocation_counter.h"
#include "pf_widgets.h"
#include "pf_window.h"
#include "sh_handles.h"
#include "zelv_test.h"

namespace {

class DemoForm : public pf::Form {
 public:
  DemoForm() {
    SetCaption("display test");
    SetClientArea(2400, 1920, 3375, 3330);  // 225 x 222 pixels, as the demo's
    SetFixedSingle();
  }
};

void Settle() {
  for (int i = 0; i < 5; ++i) pf::DoEvents();
}

// Yields until `done` holds or 10 s have passed: an X server answers a
// window's resize or full-screen request in its own time, later on a busy
// machine.
bool SettleUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 10000) return false;
    pf::DoEvents();
    usleep(1000);
  }
  return true;
}

// The form's client area as the screen shows it: read back from the X
// server, or from Qt's backing store on the offscreen platform. On X11 our
// pictures reach the server on a connection of their own, a moment after the
// present: the read is repeated (up to 10 s) until `ready` holds.
QImage Shot(const DemoForm& form, const std::function<bool(const QImage&)>& ready) {
  QWidget* client = pf::FormClientWidget(form.hWnd());
  if (!client) return QImage();
  QWidget* top = client->window();
  const QPoint at = client->mapTo(top, QPoint(0, 0));
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    const QImage shot =
        top->screen()
            ->grabWindow(top->winId(), at.x(), at.y(), client->width(), client->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    if (ready(shot) || clock.elapsed() > 10000) return shot;
    pf::DoEvents();
  }
}

// Surface 0 with a 640 x 480 picture that shows a misplaced or flipped
// frame: index 1 + (x / 64) + 10 (y / 48), palette entry i = (i, 2i, 255 - i).
void DrawTestFrame() {
  int32_t w = 0, h = 0, pitch = 0;
  uint8_t* p = ZVGetSurfacePtr(0, &w, &h, &pitch);
  ASSERT_NE(p, nullptr);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p[y * pitch + x] = static_cast<uint8_t>(1 + x / 64 + 10 * (y / 48));
  }
  ZVPaletteEntry entries[256];
  for (int i = 0; i < 256; ++i) {
    entries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                  static_cast<uint8_t>(255 - i), 0};
  }
  ASSERT_EQ(ZVSetPaletteEntries(entries, 0, 256), 256);
}

QRgb Expected(int x, int y) {
  const int i = 1 + x / 64 + 10 * (y / 48);
  return qRgb(i, 2 * i, 255 - i);
}

// Checks the frame at `origin` scaled by `scale`, at the corners of each cell.
void ExpectFrame(const QImage& shot, QPoint origin, int scale) {
  for (int y = 0; y < 480; y += 47) {
    for (int x = 0; x < 640; x += 63) {
      for (const QPoint corner : {QPoint(0, 0), QPoint(scale - 1, scale - 1)}) {
        const QPoint at = origin + QPoint(x, y) * scale + corner;
        ASSERT_EQ(shot.pixel(at), Expected(x, y))
            << "frame " << x << "," << y << " at " << at.x() << "," << at.y();
      }
    }
  }
}

class DisplayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ZVEnd();
    unsetenv("ZELV_WINDOWED");
  }
};

TEST_F(DisplayTest, WindowModeGivesA640x480ClientAreaAndPaintsTheFrame) {
  DemoForm form;
  form.Show();
  Settle();
  QWidget* window = pf::FormClientWidget(form.hWnd())->window();
  const QSize before = window->size();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  EXPECT_TRUE(
      SettleUntil([&] { return pf::FormClientWidget(form.hWnd())->size() == QSize(640, 480); }));
  DrawTestFrame();
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  Settle();
  ExpectFrame(Shot(form, [](const QImage& shot) { return shot.pixel(0, 0) == Expected(0, 0); }),
              QPoint(0, 0), 1);
  ASSERT_EQ(ZVEnd(), ZV_OK);
  EXPECT_TRUE(SettleUntil([&] { return window->size() == before; }))
      << "still " << window->width() << " x " << window->height();
}

TEST_F(DisplayTest, WindowedSettingTurnsFullScreenIntoWindowMode) {
  setenv("ZELV_WINDOWED", "1", 1);
  DemoForm form;
  form.Show();
  ASSERT_EQ(ZVInit(2, form.hWnd()), ZV_OK);
  EXPECT_TRUE(
      SettleUntil([&] { return pf::FormClientWidget(form.hWnd())->size() == QSize(640, 480); }));
  EXPECT_FALSE(pf::FormClientWidget(form.hWnd())->window()->isFullScreen());
}

// Runs on a screen of the size that the test's environment gives (see
// CMakeLists.txt): the largest whole factor that fits, centred on black.
TEST_F(DisplayTest, FullScreenScalesByTheLargestWholeFactorCentredOnBlack) {
  DemoForm form;
  form.Show();
  Settle();
  ASSERT_EQ(ZVInit(2, form.hWnd()), ZV_OK);
  QWidget* window = pf::FormClientWidget(form.hWnd())->window();
  const QRect screen = window->screen()->geometry();
  EXPECT_TRUE(SettleUntil([&] { return window->geometry() == screen; }));
  const int scale = std::max(1, std::min(screen.width() / 640, screen.height() / 480));
  const QPoint origin((screen.width() - 640 * scale) / 2, (screen.height() - 480 * scale) / 2);
  std::printf("screen %d x %d: scale %d at %d,%d\n", screen.width(), screen.height(), scale,
              origin.x(), origin.y());
  DrawTestFrame();
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  Settle();
  const QImage shot = Shot(form, [&](const QImage& shot) {
    return shot.valid(origin) && shot.pixel(origin) == Expected(0, 0);
  });
  ASSERT_EQ(shot.size(), screen.size());
  ExpectFrame(shot, origin, scale);
  const QRgb black = qRgb(0, 0, 0);
  if (origin.x() > 0) {
    EXPECT_EQ(shot.pixel(origin.x() - 1, origin.y()), black);
    EXPECT_EQ(shot.pixel(origin.x() + 640 * scale, origin.y() + 480 * scale - 1), black);
  }
  if (origin.y() > 0) {
    EXPECT_EQ(shot.pixel(origin.x(), origin.y() - 1), black);
    EXPECT_EQ(shot.pixel(origin.x() + 640 * scale - 1, origin.y() + 480 * scale), black);
  }
  ASSERT_EQ(ZVEnd(), ZV_OK);
  EXPECT_TRUE(SettleUntil([&] { return window->size() == QSize(225, 222); }));
  EXPECT_FALSE(window->isFullScreen());
}

TEST_F(DisplayTest, PaletteChangeRepaintsTheShownFrameAtOnce) {
  DemoForm form;
  form.Show();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  DrawTestFrame();
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  ZVClear(0, 0, 0);  // drawn after the present: must not show
  const ZVPaletteEntry green{0, 200, 0, 0};
  ASSERT_EQ(ZVSetPaletteEntries(&green, 1, 1), 1);  // index of the top-left cell
  // No ZVUpdate: the yield shows the kept frame through the new entry.
  Settle();
  const QImage shot =
      Shot(form, [](const QImage& shot) { return shot.pixel(0, 0) == qRgb(0, 200, 0); });
  EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 200, 0));
  EXPECT_EQ(shot.pixel(639, 479), Expected(639, 479));
}

TEST_F(DisplayTest, ShowWindowOffKeepsTheWindowOnItsLastFrame) {
  DemoForm form;
  form.Show();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  DrawTestFrame();
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  Settle();
  ASSERT_EQ(ZVSetShowWindow(0), ZV_OK);
  ASSERT_EQ(ZVFillMemory(0, 1), ZV_OK);
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  const ZVPaletteEntry green{0, 200, 0, 0};
  ASSERT_EQ(ZVSetPaletteEntries(&green, 2, 1), 1);  // a cell of the frame on show
  Settle();
  ExpectFrame(Shot(form, [](const QImage& shot) { return shot.pixel(0, 0) == Expected(0, 0); }),
              QPoint(0, 0), 1);
  ASSERT_EQ(ZVSetShowWindow(1), ZV_OK);  // the frame made meanwhile, at once
  Settle();
  // The top-left cell was index 1 before too: wait for the far corner.
  const QImage shot =
      Shot(form, [](const QImage& shot) { return shot.pixel(639, 479) == qRgb(1, 2, 254); });
  EXPECT_EQ(shot.pixel(0, 0), qRgb(1, 2, 254));
  EXPECT_EQ(shot.pixel(639, 479), qRgb(1, 2, 254));
}

TEST_F(DisplayTest, HidingOrMinimisingAndShowingAgainLosesTheSurfaces) {
  DemoForm form;
  form.Show();
  Settle();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 4, 4), ZV_OK);
  ASSERT_EQ(ZVClear(1, 0xFFFFFF, 0), ZV_OK);
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  Settle();
  EXPECT_EQ(ZVRestore(), 0);

  form.Hide();
  Settle();
  EXPECT_EQ(ZVRestore(), 0);  // gone, not yet regained
  form.Show();
  Settle();
  EXPECT_EQ(ZVRestore(), 1);
  EXPECT_EQ(ZVGetSurfacePtr(1, nullptr, nullptr, nullptr)[0], 0);
  EXPECT_EQ(ZVRestore(), 0);

  QWidget* window = pf::FormClientWidget(form.hWnd())->window();
  ASSERT_EQ(ZVClear(1, 0xFFFFFF, 0), ZV_OK);
  window->showMinimized();
  Settle();
  window->showNormal();
  Settle();
  EXPECT_EQ(ZVUpdate(0), ZV_OK);  // a present notices the loss too
  EXPECT_EQ(ZVGetSurfacePtr(1, nullptr, nullptr, nullptr)[0], 0);
  EXPECT_EQ(ZVRestore(), 1);
}

TEST_F(DisplayTest, MovingToAnotherScreenLosesTheSurfaces) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() < 2) GTEST_SKIP() << "needs a second screen";
  DemoForm form;
  form.Show();
  Settle();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  ASSERT_EQ(ZVCreateSurface(1, 4, 4), ZV_OK);
  QWindow* window = pf::FormClientWidget(form.hWnd())->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  window->setScreen(window->screen() == screens[0] ? screens[1] : screens[0]);
  Settle();
  EXPECT_EQ(ZVRestore(), 1);
}

TEST_F(DisplayTest, PaletteChangeThenUpdateCostsOnePresent) {
  DemoForm form;
  form.Show();
  Settle();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  DrawTestFrame();
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  Settle();
  const int32_t before = ZVTestPresentCount();
  for (int frame = 1; frame <= 3; ++frame) {
    const ZVPaletteEntry green{0, static_cast<uint8_t>(100 + frame), 0, 0};
    ASSERT_EQ(ZVSetPaletteEntries(&green, 1, 1), 1);
    ASSERT_EQ(ZVUpdate(0), ZV_OK);
    pf::DoEvents();
    EXPECT_EQ(ZVTestPresentCount(), before + frame);
  }
  const QImage shot =
      Shot(form, [](const QImage& shot) { return shot.pixel(0, 0) == qRgb(0, 103, 0); });
  EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 103, 0));
  EXPECT_EQ(shot.pixel(639, 479), Expected(639, 479));
}

// The picture goes straight into the image that reaches the screen (our
// own images on X11, Qt's backing store elsewhere): no present makes an
// image of the frame's size on the way.
TEST_F(DisplayTest, PresentsMakeNoFrameSizedImage) {
  if (!test_support::kCountsAllocations)
    GTEST_SKIP() << "the sanitizer's allocator serves every block";
  DemoForm form;
  form.Show();
  Settle();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  DrawTestFrame();
  for (int frame = 0; frame < 5; ++frame) {
    ASSERT_EQ(ZVUpdate(0), ZV_OK);
    Settle();
  }
  const long before = test_support::LargeAllocationCount();
  for (int frame = 0; frame < 20; ++frame) {
    ASSERT_EQ(ZVUpdate(0), ZV_OK);
    Settle();
  }
  EXPECT_EQ(test_support::LargeAllocationCount() - before, 0);
  EXPECT_EQ(Shot(form, [](const QImage& shot) { return shot.pixel(0, 0) == Expected(0, 0); })
                .pixel(639, 479),
            Expected(639, 479));
}

// A program that changes the palette in an event handler and goes back to
// the event loop: the change is shown before the loop waits again.
TEST_F(DisplayTest, PaletteChangeInAnEventHandlerShowsBeforeTheLoopWaits) {
  DemoForm form;
  form.Show();
  Settle();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  DrawTestFrame();
  ASSERT_EQ(ZVUpdate(0), ZV_OK);
  Settle();
  const int32_t before = ZVTestPresentCount();
  int32_t after_change = -1, when_woken = -1;
  QEventLoop loop;
  QTimer::singleShot(0, [&] {
    const ZVPaletteEntry blue{0, 0, 220, 0};
    ZVSetPaletteEntries(&blue, 1, 1);
    after_change = ZVTestPresentCount();
    // Fires only after the loop has waited for it.
    QTimer::singleShot(50, &loop, [&] {
      when_woken = ZVTestPresentCount();
      loop.quit();
    });
  });
  loop.exec();
  EXPECT_EQ(after_change, before);
  EXPECT_EQ(when_woken, before + 1);
  const QImage shot =
      Shot(form, [](const QImage& shot) { return shot.pixel(0, 0) == qRgb(0, 0, 220); });
  EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 220));
}

// System V segments that this process made and still has attached.
int OwnSharedSegments() {
  std::ifstream list("/proc/sysvipc/shm");
  std::string line;
  std::getline(list, line);  // the heading
  int count = 0;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    long key, id, perms, size, cpid;
    if (fields >> key >> id >> perms >> size >> cpid && cpid == getpid()) ++count;
  }
  return count;
}

TEST_F(DisplayTest, OnX11PicturesGoThroughTwoSharedImagesUnlessTurnedOff) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "X11 only";
  const int before = OwnSharedSegments();
  DemoForm form;
  form.Show();
  Settle();
  ASSERT_EQ(ZVInit(1, form.hWnd()), ZV_OK);
  DrawTestFrame();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(ZVUpdate(0), ZV_OK);
  const char* no_shm = std::getenv("ZELV_NO_SHM");
  const bool shared = !(no_shm && *no_shm && std::string(no_shm) != "0");
  EXPECT_EQ(OwnSharedSegments() - before, shared ? 2 : 0);
  ExpectFrame(Shot(form, [](const QImage& shot) { return shot.pixel(0, 0) == Expected(0, 0); }),
              QPoint(0, 0), 1);
  ASSERT_EQ(ZVEnd(), ZV_OK);
  EXPECT_EQ(OwnSharedSegments(), before);
}

TEST_F(DisplayTest, FormUnloadedUnderTheLibraryFailsCleanly) {
  auto form = std::make_unique<DemoForm>();
  form->Show();
  ASSERT_EQ(ZVInit(1, form->hWnd()), ZV_OK);
  form->Unload();
  form.reset();
  Settle();
  EXPECT_EQ(ZVUpdate(0), ZV_ERR_DISPLAY);
  EXPECT_EQ(ZVRestore(), 0);
  EXPECT_EQ(ZVEnd(), ZV_OK);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Made here when the platform is named, so that a screen file given with
  // it stays: pf::Init would put plain "offscreen" in its place.
  std::unique_ptr<QApplication> app;
  if (std::getenv("QT_QPA_PLATFORM")) app = std::make_unique<QApplication>(argc, argv);
  pf::Init(argc, argv);
  return RUN_ALL_TESTS();
}
