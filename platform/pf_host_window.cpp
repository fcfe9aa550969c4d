// Windows of the platform's own for programs that have no forms: a C program
// on libzelv.so opens one with ZVCreateWindow. The window queues its keys,
// its Close command, focus changes and losses of the display as events, and
// keeps which keys are down. Called by libzelv.so only (pf_zelv.h).
// SPDX-License-Identifier: Zlib
#include <time.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pf_window.h"
#include "pf_window_internal.h"
#include "pf_zelv.h"
#include "sh_console.h"
#include "sh_env.h"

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
  // The pointer in picture pixels, the buttons down, and those pressed
  // since HostMouseState last asked (as for keys).
  int32_t mouse_x = -1, mouse_y = -1;
  int32_t buttons = 0;
  int32_t clicked = 0;
  // Eighths of a degree turned and not yet told: a fine wheel tells a step
  // once it has turned a whole notch's 15 degrees.
  int wheel_rest = 0;
  bool cursor_hidden = false;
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

// A mouse event at the pointer's place. Motion comes far more often than a
// frame: a motion event still waiting at the end of the queue takes the
// new place instead of a second one, so that the queue keeps the clicks.
void PushMouse(HostEventType type, int32_t button, int32_t shift, int32_t wheel = 0) {
  Events& events = State();
  HostEvent event;
  event.type = type;
  event.shift = shift;
  event.x = events.mouse_x;
  event.y = events.mouse_y;
  event.button = button;
  event.wheel = wheel;
  if (type == HostEventType::kMouseMotion && !events.queue.empty() &&
      events.queue.back().type == HostEventType::kMouseMotion) {
    events.queue.back() = event;
    return;
  }
  if (events.queue.size() >= kQueueLimit) return;
  events.queue.push_back(event);
}

int32_t ButtonBit(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return kButtonLeft;
    case Qt::RightButton:
      return kButtonRight;
    case Qt::MiddleButton:
      return kButtonMiddle;
    default:
      return 0;
  }
}

// The program's choices for its windows, kept through their lives: the
// windowed factor (-1 the default rule, 0 the largest that fits), whether
// the player may size the windows, and whether Alt+Enter switches between
// window and full screen.
struct Choices {
  int scale = -1;
  bool resizable = false;
  bool alt_enter = true;
};

Choices& Chosen() {
  static Choices choices;
  return choices;
}

// The pointer's place as the window system gave it, in logical pixels of
// the screen with their fractions: Qt hands widgets whole logical pixels, and
// on a screen scaled by 2 that is 2 device pixels, 2 pixels of a picture
// shown at 2x. Noted as each mouse event reaches a native window, before Qt
// rounds it for the widget.
class PointerFilter : public QObject {
 public:
  static QPointF Precise(QPointF rounded) {
    // The event's own place when the noted one is not this event's.
    return (precise_ - rounded).manhattanLength() <= 2.0 ? precise_ : rounded;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
        if (watched->isWindowType()) {
          precise_ = static_cast<QMouseEvent*>(event)->globalPosition();
        }
        break;
      case QEvent::Wheel:
        if (watched->isWindowType()) precise_ = static_cast<QWheelEvent*>(event)->globalPosition();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  static inline QPointF precise_;
};

void WatchPointer() {
  static PointerFilter* filter = nullptr;
  if (filter) return;
  filter = new PointerFilter;
  qApp->installEventFilter(filter);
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
    // Motion without a button held is told too.
    setMouseTracking(true);
    if (State().cursor_hidden) setCursor(Qt::BlankCursor);
    // Title, Close, and the buttons to minimise and maximise, which the
    // window manager offers only while the player may size the window (a
    // fixed window's size follows the picture, not the user).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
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
  bool full_screen() const { return full_screen_; }
  int scale() const { return scale_; }

  // Sizes the window for the program's choices: full screen covers its
  // screen; windowed, a client area of the picture at the chosen factor,
  // fixed or (resizable) at least the picture's size.
  void Fit() {
    if (full_screen_) {
      setMinimumSize(0, 0);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      // Without a window manager the state alone moves nothing.
      if (QScreen* s = screen()) setGeometry(s->geometry());
      setWindowState(windowState() | Qt::WindowFullScreen);
      return;
    }
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    scale_ = ChosenScale();
    const QSize size = picture_ * scale_;
    if (Chosen().resizable) {
      setMinimumSize(picture_);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      resize(size);
    } else {
      setFixedSize(size);
    }
    if (windowed_at_) move(*std::exchange(windowed_at_, std::nullopt));
  }

  void SetFullScreen(bool on) {
    if (on == full_screen_) return;
    if (on && isVisible()) windowed_at_ = pos();
    full_screen_ = on;
    Fit();
  }

 protected:
  // Every key reaches the program, Tab included, before Qt's focus chain.
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        Key(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
        return true;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
        Mouse(static_cast<QMouseEvent*>(event));
        return true;
      case QEvent::Wheel:
        Wheel(static_cast<QWheelEvent*>(event));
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
  // The chosen windowed factor, at most the largest whole one whose window
  // fits the screen's free area (with the window manager's frame, once
  // known).
  int ChosenScale() const {
    const int chosen = Chosen().scale;
    if (chosen < 0) return detail::HostWindowScale(const_cast<HostWindow*>(this), picture_);
    const QScreen* s = screen();
    if (!s) return std::max(1, chosen);
    const QSize room = s->availableGeometry().size() - (frameGeometry().size() - size());
    const int largest =
        std::max(1, std::min(room.width() / picture_.width(), room.height() / picture_.height()));
    return chosen == 0 ? largest : std::min(chosen, largest);
  }

  void Key(QKeyEvent* key, bool press) {
    const int16_t code =
        detail::VirtualKeyCode(key->key(), key->modifiers(), key->nativeScanCode());
    key->accept();
    if (code <= 0 || code > 255) return;
    const int32_t shift = detail::ShiftState(key->modifiers());
    Events& events = State();
    if (code == kEnterKey && (shift & kAltBit) && Chosen().alt_enter && press) {
      // The players' way to switch, taken before the program sees Enter.
      if (!key->isAutoRepeat()) SetFullScreen(!full_screen_);
      return;
    }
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

  // Where `pos` (this window's logical pixels) lies on the picture: through
  // the frame view when the library shows in the window, else as the
  // picture would lie at the window's factor, centred.
  QPoint PicturePlace(QPointF pos) const {
    QPoint place;
    if (detail::PicturePoint(const_cast<HostWindow*>(this), pos, &place)) return place;
    const int scale =
        std::max(1, std::min(width() / picture_.width(), height() / picture_.height()));
    const QPointF corner((width() - picture_.width() * scale) / 2,
                         (height() - picture_.height() * scale) / 2);
    const QPointF at = (pos - corner) / scale;
    return QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
  }

  void Mouse(QMouseEvent* mouse) {
    mouse->accept();
    Events& events = State();
    const QPoint place =
        PicturePlace(mapFromGlobal(PointerFilter::Precise(mouse->globalPosition())));
    const bool moved = place.x() != events.mouse_x || place.y() != events.mouse_y;
    events.mouse_x = place.x();
    events.mouse_y = place.y();
    const int32_t shift = detail::ShiftState(mouse->modifiers());
    const int32_t bit = ButtonBit(mouse->button());
    switch (mouse->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (bit == 0 || (events.buttons & bit)) return;
        events.buttons |= bit;
        events.clicked |= bit;
        PushMouse(HostEventType::kButtonDown, bit, shift);
        return;
      case QEvent::MouseButtonRelease:
        if (bit == 0 || !(events.buttons & bit)) return;
        events.buttons &= ~bit;
        PushMouse(HostEventType::kButtonUp, bit, shift);
        return;
      default:
        if (moved) PushMouse(HostEventType::kMouseMotion, events.buttons, shift);
        return;
    }
  }

  void Wheel(QWheelEvent* wheel) {
    wheel->accept();
    Events& events = State();
    const QPoint place =
        PicturePlace(mapFromGlobal(PointerFilter::Precise(wheel->globalPosition())));
    events.mouse_x = place.x();
    events.mouse_y = place.y();
    // Alt turns a vertical wheel sideways on some systems: either counts.
    const QPoint delta = wheel->angleDelta();
    events.wheel_rest += delta.y() != 0 ? delta.y() : delta.x();
    constexpr int kNotch = 120;
    const int steps = events.wheel_rest / kNotch;
    if (steps == 0) return;
    events.wheel_rest -= steps * kNotch;
    PushMouse(HostEventType::kWheel, events.buttons, detail::ShiftState(wheel->modifiers()), steps);
  }

  void Activation(bool active) {
    if (active == active_) return;
    active_ = active;
    if (!active) {
      // Keys and buttons let go elsewhere never come back here: they go up
      // now.
      Events& events = State();
      for (int code = 0; code < 256; ++code) {
        if (!events.down[code]) continue;
        events.down[code] = false;
        Push(HostEventType::kKeyUp, code);
      }
      for (const int32_t bit : {kButtonLeft, kButtonRight, kButtonMiddle}) {
        if (!(events.buttons & bit)) continue;
        events.buttons &= ~bit;
        PushMouse(HostEventType::kButtonUp, bit, 0);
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

  static constexpr int16_t kEnterKey = 13;
  static constexpr int32_t kAltBit = 4;

  QSize picture_;
  Handle handle_ = 0;
  bool full_screen_ = false;
  int scale_ = 1;                      // the windowed factor
  std::optional<QPoint> windowed_at_;  // where the window was before full screen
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
    // A palette change waiting for the next turn is shown before the wait
    // (CallBeforeEachTurn hooks the loop's aboutToBlock).
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    PumpHostEvents();
  }
}

// Qt's messages in a process whose window system the library started: a
// library prints nothing its caller did not ask for. The last warning is
// kept for the failure it may explain (TakeToolkitMessage); ZELV_DEBUG=1
// lets every message through as Qt prints it.
std::mutex g_message_lock;
std::string g_toolkit_message;

void KeepToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Qt ends the process after this: its last words still go out.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    return;
  }
  if (type != QtWarningMsg && type != QtCriticalMsg) return;
  std::lock_guard<std::mutex> lock(g_message_lock);
  g_toolkit_message = text.toStdString();
}

void QuietToolkit() {
  if (!sh::EnvOn("ZELV_DEBUG")) qInstallMessageHandler(KeepToolkitMessage);
}

}  // namespace

std::string TakeToolkitMessage() {
  std::lock_guard<std::mutex> lock(g_message_lock);
  return std::exchange(g_toolkit_message, std::string());
}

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

HostLayout HostWindowLayout(const QWidget* window) {
  const auto* host = dynamic_cast<const HostWindow*>(window);
  if (!host) return {};
  return {host->full_screen(), host->full_screen() || Chosen().resizable, host->scale()};
}

void SetHostFullScreen(QWidget* window, bool on) {
  if (auto* host = dynamic_cast<HostWindow*>(window)) host->SetFullScreen(on);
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
                  sh::ConsoleText(x11 && *x11 ? x11 : wayland));
    }
    QuietToolkit();
    detail::EnsureApp();
  } else if (!OnAppThread()) {
    return fail("windows belong to the thread that started the window system");
  }
  if (State().queue.empty() && Windows().empty()) {
    // A new start: nothing of an earlier window's life carries over but
    // the program's choice of pointer.
    const bool hidden = State().cursor_hidden;
    State() = Events{};
    State().cursor_hidden = hidden;
  }
  WatchPointer();
  auto* window = new HostWindow(QSize(width, height));
  window->setWindowTitle(QString::fromUtf8(title_utf8 ? title_utf8 : ""));
  window->SetFullScreen(mode == PresentMode::kFullScreen);
  window->Fit();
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
    events.buttons = 0;
    events.clicked = 0;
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

void RunEventsUntilNs(int64_t deadline_ns) {
  const timespec until{static_cast<time_t>(deadline_ns / 1'000'000'000),
                       static_cast<long>(deadline_ns % 1'000'000'000)};
  if (OnAppThread() && !Windows().empty()) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t left = deadline_ns - (int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec);
    // The window system's timers count whole milliseconds: they take all
    // but the last one, which the precise sleep below takes.
    constexpr int64_t kSleptNs = 1'000'000;
    if (left > kSleptNs) {
      RunEventsUntil(QDeadlineTimer(std::chrono::nanoseconds(left - kSleptNs), Qt::PreciseTimer),
                     false);
    }
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

bool HostKeyDown(int key) {
  if (key < 0 || key >= 256) return false;
  Events& events = State();
  const bool down = events.down[key] || events.pressed[key];
  events.pressed[key] = false;
  return down;
}

int32_t HostMouseState(int32_t* x, int32_t* y) {
  Events& events = State();
  if (x) *x = events.mouse_x;
  if (y) *y = events.mouse_y;
  const int32_t buttons = events.buttons | events.clicked;
  events.clicked = 0;
  return buttons;
}

void ShowHostCursor(bool show) {
  State().cursor_hidden = !show;
  for (HostWindow* window : Windows()) {
    if (show) {
      window->unsetCursor();
    } else {
      window->setCursor(Qt::BlankCursor);
    }
  }
}

void SetHostWindowScale(int scale) {
  Chosen().scale = scale;
  for (HostWindow* window : Windows()) window->Fit();
}

void SetHostWindowsResizable(bool on) {
  Chosen().resizable = on;
  for (HostWindow* window : Windows()) window->Fit();
}

void SetHostAltEnter(bool on) {
  Chosen().alt_enter = on;
}

bool SetHostFullScreen(Handle window, bool on) {
  HostWindow* host = FindHost(window);
  if (!host) return false;
  host->SetFullScreen(on);
  PumpHostEvents();
  return true;
}

int HostFullScreen(Handle window) {
  const HostWindow* host = FindHost(window);
  return host ? (host->full_screen() ? 1 : 0) : -1;
}

bool HostQuitRequested() {
  return State().quit;
}

}  // namespace pf
