// Forms: window settings in twips, load/unload and the Close command, the
// yield's count, handles that go stale, timers and the event loop.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "pf_widgets.h"
#include "pf_window.h"
#include "pf_window_internal.h"
#include "sh_handles.h"
#include "test_forms.h"

namespace {

using pf_test::RecordingForm;
using pf_test::YieldUntil;

struct WindowCase {
  const char* caption;
  int left, top, width, height;  // twips
  QRect pixels;
};

// Each case sets a caption, a client area in twips and a fixed single border before the first
// Show, then checks the Qt window: geometry() is the client area alone, without the frame, and 15
// twips make one pixel (2400 / 15 = 160, 3375 / 15 = 225, 3855 / 15 = 257).
TEST(FormWindow, CaptionFixedBorderAndClientAreaInPixels) {
  const WindowCase cases[] = {
      {"Zelvaneサンプル", 2400, 1920, 3375, 3330, QRect(160, 128, 225, 222)},
      {"DirectDraw 利用可能画面モード列挙", 1500, 1500, 3480, 3855, QRect(100, 100, 232, 257)},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.caption);
    RecordingForm form;
    form.SetCaption(c.caption);
    form.SetClientArea(c.left, c.top, c.width, c.height);
    form.SetFixedSingle();
    form.Show();
    QWidget* window = pf::FormClientWidget(form.hWnd());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(window->geometry(), c.pixels);
    // Not resizable: Qt tells the window manager min = max.
    EXPECT_EQ(window->minimumSize(), c.pixels.size());
    EXPECT_EQ(window->maximumSize(), c.pixels.size());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(window->isVisible());
  }
}

// Making the border fixed after Show must neither hide the window nor lose its place: 150 twips
// give 10 pixels and 1500 give 100.
TEST(FormWindow, FixedSingleAfterShowKeepsTheWindowShownAndFixed) {
  RecordingForm form;
  form.SetClientArea(150, 150, 1500, 1500);
  form.Show();
  form.SetFixedSingle();
  QWidget* window = pf::FormClientWidget(form.hWnd());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->geometry(), QRect(10, 10, 100, 100));
  EXPECT_EQ(window->maximumSize(), QSize(100, 100));
}

// A designed place that would put part of the window (its frame included)
// off the screen's available area moves just enough to fit; one that fits
// stays; a window larger than the screen keeps its top-left corner on the
// screen's. Also a window that grows after it was placed (as the demo's
// does when the library sizes it for the picture).
TEST(FormWindow, KeptOnTheScreen) {
  // A throwaway window measures the screen's available area and how far the platform's frame
  // reaches beyond the client area, so the expected corners hold whatever frame the window manager
  // draws.
  RecordingForm probe;
  probe.SetClientArea(1500, 1500, 1500, 1500);
  probe.Show();
  QWidget* probe_window = pf::FormClientWidget(probe.hWnd());
  ASSERT_NE(probe_window, nullptr);
  ASSERT_NE(probe_window->screen(), nullptr);
  const QRect area = probe_window->screen()->availableGeometry();
  // The frame around the client area, as the platform draws it.
  const QRect client = probe_window->geometry(), frame = probe_window->frameGeometry();
  const QSize extra = frame.size() - client.size();
  struct Case {
    QRect designed;   // the client area, pixels
    QPoint expected;  // the frame's top-left corner
  };
  // r and b lie one pixel past the area's right and bottom edges, so a frame that ends exactly at
  // the edge has its left at r - whole.width().
  const int r = area.left() + area.width(), b = area.top() + area.height();
  const QPoint at(area.left() + 160, area.top() + 128);
  const QSize size(225, 222);
  const QSize whole = size + extra;
  // The cases are: fits and stays, with the frame's corner above and left of the client's by the
  // frame's own offset; off the bottom-right, so both axes move in; off the right only, so y stays
  // as designed; off the top-left, so it moves to the area's corner; and larger than the area, so
  // its corner sits on the area's.
  const Case cases[] = {
      {QRect(at, size), at - (client.topLeft() - frame.topLeft())},
      {QRect(QPoint(r - 100, b - 50), size), QPoint(r - whole.width(), b - whole.height())},
      {QRect(QPoint(r - 100, area.top() + 20), size),
       QPoint(r - whole.width(), area.top() + 20 - (client.top() - frame.top()))},
      {QRect(QPoint(area.left() - 40, area.top() - 30), size), area.topLeft()},
      {QRect(at, area.size() + QSize(300, 200)), area.topLeft()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.designed.x() << ", " << c.designed.y() << " "
                                    << c.designed.width() << " x " << c.designed.height());
    RecordingForm form;
    // Pixels times 15 give whole twips, which turn back into the same pixels exactly.
    form.SetClientArea(c.designed.x() * 15, c.designed.y() * 15, c.designed.width() * 15,
                       c.designed.height() * 15);
    form.SetFixedSingle();
    form.Show();
    QWidget* window = pf::FormClientWidget(form.hWnd());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->frameGeometry().topLeft(), c.expected);
    EXPECT_EQ(window->size(), c.designed.size());
  }
  RecordingForm grows;
  grows.SetClientArea(at.x() * 15, at.y() * 15, size.width() * 15, size.height() * 15);
  grows.SetFixedSingle();
  grows.Show();
  QWidget* window = pf::FormClientWidget(grows.hWnd());
  ASSERT_NE(window, nullptr);
  // The frame becomes the area less 100 by 60 pixels; from its first place at (160, 128) it would
  // cross the right and bottom edges, so it must move to (left + 100, top + 60), where its right
  // and bottom edges meet r and b. The move is waited for through repeated yields.
  window->setFixedSize(area.size() - QSize(100, 60) - extra);
  const QPoint fits(area.left() + 100, area.top() + 60);
  YieldUntil([&] { return window->frameGeometry().topLeft() == fits; });
  EXPECT_EQ(window->frameGeometry().topLeft(), fits);
}

// The result is the nearest pixel, and 15 is odd, so no input falls halfway: 7 / 15 = 0.47 gives
// 0, 8 / 15 = 0.53 gives 1, 22 gives 1, 23 gives 2, and -15 gives -1.
TEST(FormWindow, TwipsRoundToTheNearestPixel) {
  const std::pair<int, int> cases[] = {{0, 0},  {7, 0},      {8, 1},      {15, 1},   {22, 1},
                                       {23, 2}, {3375, 225}, {3330, 222}, {-15, -1}, {3855, 257}};
  for (auto [twips, pixels] : cases) EXPECT_EQ(pf::detail::TwipsToPixels(twips), pixels) << twips;
}

// Load on a form that is already loaded, and a second Show, leave OnLoad's count at one.
TEST(FormLife, LoadRunsOnLoadOnceAndShowLoadsFirst) {
  RecordingForm a;
  a.Show();  // as on the original platform, showing an unloaded form loads it
  EXPECT_EQ(a.loads, 1);
  EXPECT_TRUE(a.Loaded());
  a.Load();
  a.Show();
  EXPECT_EQ(a.loads, 1);
}

// DoEvents returns how many forms are loaded; a form that exists but was never loaded counts for
// nothing.
TEST(FormLife, DoEventsCountsLoadedFormsBeforeAndAfterUnload) {
  EXPECT_EQ(pf::DoEvents(), 0);
  RecordingForm a, b;
  EXPECT_EQ(pf::DoEvents(), 0);  // made but not loaded
  a.Load();
  b.Load();
  b.Show();
  EXPECT_EQ(pf::DoEvents(), 2);
  a.Unload();
  EXPECT_EQ(pf::DoEvents(), 1);
  b.Unload();
  EXPECT_EQ(pf::DoEvents(), 0);
  EXPECT_EQ(a.unloads, 1);
  EXPECT_EQ(b.unloads, 1);
}

// Unload clears hWnd and the old handle stops resolving at once, while the widget itself is gone
// by the time a later DoEvents returns. An unloaded form then ignores Unload, Load and Show.
TEST(FormLife, UnloadMakesTheHandleStaleAndDestroysTheWindow) {
  RecordingForm form;
  form.Show();
  const pf::Handle handle = form.hWnd();
  ASSERT_NE(handle, 0);
  QPointer<QWidget> window = pf::FormClientWidget(handle);
  ASSERT_TRUE(window);
  form.Unload();
  EXPECT_EQ(form.unloads, 1);
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(form.hWnd(), 0);
  EXPECT_EQ(pf::FormClientWidget(handle), nullptr);
  pf::DoEvents();
  EXPECT_TRUE(window.isNull());
  // Nothing brings it back, and nothing runs twice.
  form.Unload();
  form.Load();
  form.Show();
  EXPECT_EQ(form.unloads, 1);
  EXPECT_EQ(form.loads, 1);
  EXPECT_FALSE(form.Loaded());
}

// Sorting and then looking for equal neighbours checks that twenty handles made one after another
// are all different.
TEST(FormLife, HandlesAreNeverReusedAndForeignHandlesGiveNothing) {
  std::vector<pf::Handle> seen;
  for (int i = 0; i < 20; ++i) {
    RecordingForm form;
    form.Load();
    seen.push_back(form.hWnd());
    form.Unload();
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  for (pf::Handle h : seen) EXPECT_EQ(pf::FormClientWidget(h), nullptr);
  RecordingForm live;
  live.Load();
  // 0, 1, -1 and the number after a live handle resolve to no widget of either kind.
  for (pf::Handle h : {pf::Handle{0}, pf::Handle{1}, pf::Handle{-1}, live.hWnd() + 1}) {
    EXPECT_EQ(pf::FormClientWidget(h), nullptr) << h;
    EXPECT_EQ(pf::ListBoxWidget(h), nullptr) << h;
  }
  EXPECT_EQ(pf::ListBoxWidget(live.hWnd()), nullptr);  // a form is no list box
}

// A nonzero Cancel from OnUnload keeps the form loaded with its window; OnUnload still ran, so the
// later Close makes the count two.
TEST(FormLife, CancelInTheUnloadHandlerKeepsTheForm) {
  RecordingForm form;
  form.Show();
  form.refuse_unload = -1;
  form.Unload();
  EXPECT_TRUE(form.Loaded());
  EXPECT_NE(pf::FormClientWidget(form.hWnd()), nullptr);
  form.refuse_unload = 0;
  form.Close();
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(form.unloads, 2);
}

TEST(FormLife, CloseCommandOfTheWindowUnloadsTheForm) {
  RecordingForm form;
  form.Show();
  const pf::Handle handle = form.hWnd();
  QPointer<QWidget> window = pf::FormClientWidget(handle);
  ASSERT_TRUE(window);
  // What the title bar's Close (WM_DELETE_WINDOW) turns into, delivered from
  // the event queue as the window system delivers it.
  QMetaObject::invokeMethod(window.data(), &QWidget::close, Qt::QueuedConnection);
  EXPECT_EQ(pf::DoEvents(), 0);
  EXPECT_EQ(form.unloads, 1);
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(pf::FormClientWidget(handle), nullptr);
  pf::DoEvents();
  EXPECT_TRUE(window.isNull());
}

// The destructor of a loaded form takes it out of the loaded count.
TEST(FormLife, DestroyingALoadedFormLeavesNoLoadedForm) {
  {
    auto form = std::make_unique<RecordingForm>();
    form->Show();
    EXPECT_EQ(pf::DoEvents(), 1);
  }
  EXPECT_EQ(pf::DoEvents(), 0);
}

// ---- Timers ----------------------------------------------------------------

class CountingTimer : public pf::Timer {
 public:
  // A timer that counts its ticks and runs an optional hook after each one.
  CountingTimer(pf::Form& form, int interval, bool enabled) : pf::Timer(form, interval, enabled) {}
  int ticks = 0;
  std::function<void()> on_tick;

 protected:
  void OnTimer() override {
    ++ticks;
    if (on_tick) on_tick();
  }
};

// With a 5 ms interval, sleeping 30 ms would leave several ticks pending; none may fire while the
// form is unloaded, while the timer is disabled, or after Unload.
TEST(FormTimer, TicksOnlyWhileTheFormIsLoadedAndEnabled) {
  RecordingForm form;
  CountingTimer timer(form, 5, true);
  EXPECT_TRUE(timer.Enabled());
  QThread::msleep(30);
  pf::DoEvents();
  EXPECT_EQ(timer.ticks, 0) << "ticked before the form was loaded";
  form.Load();
  EXPECT_TRUE(YieldUntil([&] { return timer.ticks >= 3; }));
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Enabled());
  int before = timer.ticks;
  QThread::msleep(30);
  pf::DoEvents();
  EXPECT_EQ(timer.ticks, before);
  timer.SetEnabled(true);
  EXPECT_TRUE(YieldUntil([&] { return timer.ticks > before; }));
  form.Unload();
  before = timer.ticks;
  QThread::msleep(30);
  pf::DoEvents();
  EXPECT_EQ(timer.ticks, before) << "ticked after unload";
}

// An interval of zero gives no ticks even though the timer is enabled and its form is loaded.
TEST(FormTimer, ZeroIntervalNeverTicks) {
  RecordingForm form;
  CountingTimer timer(form, 0, true);
  form.Load();
  QThread::msleep(20);
  pf::DoEvents();
  EXPECT_EQ(timer.ticks, 0);
}

// The first tick yields until the other timer has ticked five times; deepest staying 1 shows this
// timer's handler was not entered again while it was still running, while the other timer went on
// ticking.
TEST(FormTimer, AHandlerThatYieldsIsNotEnteredAgainByItsOwnTicks) {
  RecordingForm form;
  CountingTimer timer(form, 1, true);
  int depth = 0, deepest = 0, other_ticks = 0;
  CountingTimer other(form, 1, true);
  other.on_tick = [&] { ++other_ticks; };
  timer.on_tick = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    // A frame loop: yield many times within the one tick.
    if (timer.ticks == 1) YieldUntil([&] { return other_ticks >= 5; });
    --depth;
  };
  form.Load();
  EXPECT_TRUE(YieldUntil([&] { return timer.ticks >= 2; }));
  EXPECT_EQ(deepest, 1);
  EXPECT_GE(other_ticks, 5) << "other timers tick inside the yield";
}

// The handler disables its timer and then loops on DoEvents like a frame loop; the close queued on
// frame 3 unloads the form, DoEvents returns 0, the loop ends and Run returns too. One tick in
// all, because the timer was disabled first.
TEST(FormTimer, FrameLoopInATickEndsWhenTheWindowIsClosedAndRunReturns) {
  RecordingForm form;
  CountingTimer timer(form, 10, true);
  int frames = 0;
  int32_t last_yield = -1;
  timer.on_tick = [&] {
    timer.SetEnabled(false);
    for (;;) {
      ++frames;
      if (frames == 3) {
        QMetaObject::invokeMethod(pf::FormClientWidget(form.hWnd()), &QWidget::close,
                                  Qt::QueuedConnection);
      }
      last_yield = pf::DoEvents();
      if (last_yield == 0) return;
    }
  };
  form.Show();
  EXPECT_EQ(pf::Run(), 0);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(last_yield, 0);
  EXPECT_EQ(form.unloads, 1);
  EXPECT_EQ(timer.ticks, 1);
}

// Run returns 0 at once both before any form is loaded and after the only loaded form has been
// unloaded.
TEST(FormLife, RunReturnsAtOnceWithoutLoadedForms) {
  RecordingForm form;
  EXPECT_EQ(pf::Run(), 0);
  form.Load();
  form.Unload();
  EXPECT_EQ(pf::Run(), 0);
}

// Run keeps going after b unloads on the first tick and returns only when a, the last loaded form,
// unloads on the third.
TEST(FormLife, RunEndsWhenTheLastOfSeveralFormsUnloads) {
  RecordingForm a, b;
  CountingTimer timer(a, 5, true);
  timer.on_tick = [&] {
    if (timer.ticks == 1) b.Unload();
    if (timer.ticks == 3) a.Unload();
  };
  a.Show();
  b.Show();
  EXPECT_EQ(pf::Run(), 0);
  EXPECT_EQ(timer.ticks, 3);
  EXPECT_FALSE(a.Loaded());
  EXPECT_FALSE(b.Loaded());
}

}  // namespace
