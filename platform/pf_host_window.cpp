// Windows of the platform's own for programs that have no forms: a C program
// on libzelv.so opens one with ZVCreateWindow. The window queues its keys,
// its Close command, focus changes and losses of the display as events, and
// keeps which keys are down. Called by libzelv.so only (pf_zelv.h).
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "pf_system.h"
#include "pf_window.h"
#include "pf_window_internal.h"
#include "pf_zelv.h"

namespace pf {

namespace {

// A program that never takes its events must not grow without end; past
// this many the newest are dropped (the key state stays right).
constexpr std::size_t kQueueLimit = 1024;

// One queue and one key state for every host window of the process, as a
// program with one window expects of its keyboard.
struct Events {
  std::deque<HostEvent> queue;
  std::array<bool, 256> down{};
  // Pressed since HostKeyDown last asked: a tap that is over between two
  // frames still counts once, so that a loop that only reads the state
  // never misses it.
  std::array<bool, 256> pressed{};
  bool quit = false;
};

Events& State() {
  static Events events;
  return events;
}

void Push(HostEventType type, int32_t key = 0, bool repeat = false, int32_t shift = 0) {
  Events& events = State();
  if (events.queue.size() >= kQueueLimit) return;
  events.queue.push_back(HostEvent{type, key, repeat, shift});
}

class HostWindow;
std::vector<HostWindow*>& Windows() {
  static std::vector<HostWindow*> windows;
  return windows;
}

class HostWindow : public QWidget {
 public:
  HostWindow(QSize picture) : QWidget(nullptr, Qt::Window), picture_(picture) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    // Title and Close: the size follows the picture, not the user.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    handle_ = detail::RegisterWidget(this, detail::WidgetKind::kHostWindow);
    Windows().push_back(this);
  }
  ~HostWindow() override {
    detail::UnregisterWidget(handle_);
    auto& windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  }

  Handle handle() const { return handle_; }
  QSize picture() const { return picture_; }

 protected:
  // Every key reaches the program, Tab included, before Qt's focus chain.
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        Key(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
        return true;
      case QEvent::ActivationChange:
        Activation(isActiveWindow());
        break;
      case QEvent::Hide:
        Away();
        break;
      case QEvent::Show:
        if (!isMinimized()) Back();
        break;
      case QEvent::WindowStateChange:
        if (isMinimized()) {
          Away();
        } else if (isVisible()) {
          Back();
        }
        break;
      default:
        break;
    }
    return QWidget::event(event);
  }

  // The Close command (title bar, window manager, SIGTERM) asks the program;
  // the window stays until the program closes it.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    Events& events = State();
    events.quit = true;
    // A signal reaches a window both as itself and through Qt's closing of
    // every window: one request, told once.
    if (events.queue.empty() || events.queue.back().type != HostEventType::kQuit) {
      Push(HostEventType::kQuit);
    }
  }

 private:
  void Key(QKeyEvent* key, bool press) {
    const int16_t code =
        detail::VirtualKeyCode(key->key(), key->modifiers(), key->nativeScanCode());
    key->accept();
    if (code <= 0 || code > 255) return;
    const int32_t shift = detail::ShiftState(key->modifiers());
    Events& events = State();
    if (key->isAutoRepeat()) {
      // The window system repeats a held key as release and press pairs:
      // the key stays down, and only the presses are told, marked repeats.
      if (press) Push(HostEventType::kKeyDown, code, true, shift);
      return;
    }
    if (events.down[code] == press) return;
    events.down[code] = press;
    if (press) events.pressed[code] = true;
    Push(press ? HostEventType::kKeyDown : HostEventType::kKeyUp, code, false, shift);
  }

  void Activation(bool active) {
    if (active == active_) return;
    active_ = active;
    if (!active) {
      // Keys let go elsewhere never come back here: they go up now.
      Events& events = State();
      for (int code = 0; code < 256; ++code) {
        if (!events.down[code]) continue;
        events.down[code] = false;
        Push(HostEventType::kKeyUp, code);
      }
    }
    Push(active ? HostEventType::kFocusGained : HostEventType::kFocusLost);
  }

  void Away() {
    if (away_ || !shown_once_) return;
    away_ = true;
    Push(HostEventType::kDisplayLost);
  }
  void Back() {
    shown_once_ = true;
    if (!away_) return;
    away_ = false;
    Push(HostEventType::kDisplayRestored);
  }

  QSize picture_;
  Handle handle_ = 0;
  bool active_ = false;
  bool away_ = false;
  bool shown_once_ = false;
};

HostWindow* FindHost(Handle window) {
  return static_cast<HostWindow*>(detail::LookupWidget(window, detail::WidgetKind::kHostWindow));
}

bool OnAppThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Events until `deadline`, or until one is queued when `until_event`.
void RunEventsUntil(QDeadlineTimer deadline, bool until_event) {
  PumpHostEvents();
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  wake.setSingleShot(true);
  while (!(until_event && !State().queue.empty()) && !deadline.hasExpired()) {
    if (!deadline.isForever()) wake.start(std::max<int>(0, deadline.remainingTime()));
    // A palette change waiting for the next turn runs before the wait
    // (CallBeforeNextTurn hooks the loop's aboutToBlock).
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    PumpHostEvents();
  }
}

}  // namespace

namespace detail {

int HostWindowScale(QWidget* window, QSize picture) {
  const QScreen* screen = window ? window->screen() : nullptr;
  if (!screen || picture.isEmpty()) return 1;
  const QSize room = screen->availableGeometry().size();
  // The largest whole factor that keeps the window within three quarters of
  // the screen's room ...
  int scale = std::max(1, std::min(room.width() * 3 / 4 / picture.width(),
                                   room.height() * 3 / 4 / picture.height()));
  // ... and never smaller than the default 640 x 480 picture, where that
  // fits on the screen at all.
  while (picture.width() * scale < 640 && picture.height() * scale < 480 &&
         picture.width() * (scale + 1) <= room.width() &&
         picture.height() * (scale + 1) <= room.height()) {
    ++scale;
  }
  return scale;
}

bool IsHostWindow(const QWidget* widget) {
  return dynamic_cast<const HostWindow*>(widget) != nullptr;
}

void CloseHostWindows() {
  std::vector<HostWindow*> windows = Windows();
  for (HostWindow* window : windows) window->close();
}

}  // namespace detail

Handle CreateHostWindow(const char* title_utf8, PresentMode mode, int width, int height,
                        std::string* why) {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return Handle{0};
  };
  if (!QCoreApplication::instance()) {
    // Qt would fall back to its invisible offscreen platform (or abort):
    // a program that asked for a window must hear that it gets none. An
    // offscreen platform asked for by name (tests, CI) is honoured.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = platform && std::strncmp(platform, "offscreen", 9) == 0;
    if (!offscreen && !HasDisplay()) {
      const char* x11 = std::getenv("DISPLAY");
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        return fail("no display: DISPLAY and WAYLAND_DISPLAY are unset");
      }
      return fail(std::string("cannot connect to display ") +
                  ConsoleText(x11 && *x11 ? x11 : wayland));
    }
    detail::EnsureApp();
  } else if (!OnAppThread()) {
    return fail("windows belong to the thread that started the window system");
  }
  if (State().queue.empty() && Windows().empty()) {
    // A new start: nothing of an earlier window's life carries over.
    State() = Events{};
  }
  auto* window = new HostWindow(QSize(width, height));
  window->setWindowTitle(QString::fromUtf8(title_utf8 ? title_utf8 : ""));
  if (mode == PresentMode::kFullScreen) {
    if (QScreen* screen = window->screen()) window->setGeometry(screen->geometry());
    window->setWindowState(Qt::WindowFullScreen);
  } else {
    window->setFixedSize(QSize(width, height) * detail::HostWindowScale(window, {width, height}));
  }
  window->show();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    window->raise();
    window->activateWindow();
  }
  PumpHostEvents();
  return window->handle();
}

bool DestroyHostWindow(Handle window) {
  HostWindow* host = FindHost(window);
  if (!host) return false;
  host->hide();
  delete host;
  if (Windows().empty()) {
    // No window is left to receive what the queue holds.
    Events& events = State();
    events.queue.clear();
    events.down.fill(false);
    events.pressed.fill(false);
  }
  return true;
}

bool HostWindowPicture(Handle window, int* width, int* height) {
  HostWindow* host = FindHost(window);
  if (!host) return false;
  if (width) *width = host->picture().width();
  if (height) *height = host->picture().height();
  return true;
}

void PumpHostEvents() {
  // The same turn as the programs' yield, without its form count.
  if (OnAppThread()) DoEvents();
}

bool TakeHostEvent(HostEvent* out, bool remove) {
  Events& events = State();
  if (events.queue.empty()) return false;
  if (out) *out = events.queue.front();
  if (remove) events.queue.pop_front();
  return true;
}

int WaitHostEvent(int timeout_ms) {
  if (State().queue.empty() && Windows().empty()) return -1;
  if (!OnAppThread()) return State().queue.empty() ? -1 : 1;
  RunEventsUntil(timeout_ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                : QDeadlineTimer(timeout_ms, Qt::PreciseTimer),
                 true);
  return State().queue.empty() ? 0 : 1;
}

void RunEventsFor(int ms) {
  if (!OnAppThread() || Windows().empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  RunEventsUntil(QDeadlineTimer(ms, Qt::PreciseTimer), false);
}

bool HostKeyDown(int key) {
  if (key < 0 || key >= 256) return false;
  Events& events = State();
  const bool down = events.down[key] || events.pressed[key];
  events.pressed[key] = false;
  return down;
}

bool HostQuitRequested() {
  return State().quit;
}

bool HostWindowsOpen() {
  return !Windows().empty();
}

}  // namespace pf
