// Presenting the graphics library's frames in a form: a view widget over the
// form's client area that paints the last frame, full screen or in a
// 640 x 480 client area, and counts losses of the display (window hidden or
// minimised and shown again, screen changed). Called by libzelv.so only.
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <memory>

#include "pf_handles.h"
#include "pf_zelv.h"

namespace pf {

namespace {

constexpr int kMaxFrameSide = 16384;

// Where a frame of `frame` size lands in a view of `area` size: full screen
// scales by the largest whole factor that fits (at least 1) and centres.
QRect FrameTarget(QSize area, QSize frame, DisplayMode mode) {
  int scale = 1;
  if (mode == DisplayMode::kFullScreen) {
    scale = std::max(1, std::min(area.width() / frame.width(), area.height() / frame.height()));
  }
  const QSize size = frame * scale;
  return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
               size);
}

class FrameView;

// What a display handle names. It outlives its view: the form may destroy
// the view with its window before the library detaches.
struct Display {
  QPointer<FrameView> view;
  uint32_t losses = 0;
};

class FrameView : public QWidget {
 public:
  FrameView(QWidget* client, Display* display, DisplayMode mode, int width, int height)
      : QWidget(client),
        display_(display),
        mode_(mode),
        client_(client),
        top_(client->window()),
        frame_(width, height, QImage::Format_RGB32) {
    frame_.fill(Qt::black);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    saved_top_geometry_ = top_->geometry();
    saved_top_min_ = top_->minimumSize();
    saved_top_max_ = top_->maximumSize();
    saved_top_state_ = top_->windowState();
    saved_client_geometry_ = client_->geometry();
    saved_client_min_ = client_->minimumSize();
    saved_client_max_ = client_->maximumSize();
    Fit();
    top_->installEventFilter(this);
    if (client_ != top_) client_->installEventFilter(this);
    // The native window tells us when it moves to another screen.
    top_->winId();
    if (QWindow* window = top_->windowHandle()) {
      connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
        WatchScreen(screen);
        Lost();
      });
      WatchScreen(window->screen());
    }
    setGeometry(client_->rect());
    raise();
    show();
  }

  ~FrameView() override {
    if (top_) top_->removeEventFilter(this);
    if (client_ && client_ != top_) client_->removeEventFilter(this);
  }

  // Puts the window back as it was before the display was attached.
  void RestoreWindow() {
    if (!top_) return;
    top_->setWindowState(saved_top_state_);
    top_->setMinimumSize(saved_top_min_);
    top_->setMaximumSize(saved_top_max_);
    top_->setGeometry(saved_top_geometry_);
    if (client_ && client_ != top_) {
      client_->setMinimumSize(saved_client_min_);
      client_->setMaximumSize(saved_client_max_);
      client_->setGeometry(saved_client_geometry_);
    }
  }

  void SetFrame(const uint32_t* xrgb, int width, int height, int pitch) {
    if (frame_.width() != width || frame_.height() != height) {
      frame_ = QImage(width, height, QImage::Format_RGB32);
    }
    for (int y = 0; y < height; ++y) {
      std::memcpy(frame_.scanLine(y), xrgb + static_cast<std::ptrdiff_t>(y) * pitch,
                  static_cast<std::size_t>(width) * 4);
    }
    update();
  }

  bool FrameValid() const { return !frame_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect target = FrameTarget(size(), frame_.size(), mode_);
    // Black around the picture; whole factors keep every pixel square and
    // the painter's default scaling is nearest neighbour.
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(target, frame_);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == top_) {
      switch (event->type()) {
        case QEvent::Hide:
          away_ = true;
          break;
        case QEvent::Show:
          if (away_ && !top_->isMinimized()) Lost();
          break;
        case QEvent::WindowStateChange:
          if (top_->isMinimized()) {
            away_ = true;
          } else if (away_ && top_->isVisible()) {
            Lost();
          }
          break;
        default:
          break;
      }
    }
    if (watched == client_ && event->type() == QEvent::Resize) setGeometry(client_->rect());
    return false;
  }

 private:
  // Sizes the window for the mode: the whole screen, or a client area of
  // exactly the frame's size.
  void Fit() {
    if (mode_ == DisplayMode::kFullScreen) {
      top_->setMinimumSize(0, 0);
      top_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (QScreen* screen = top_->screen()) top_->setGeometry(screen->geometry());
      top_->setWindowState(top_->windowState() | Qt::WindowFullScreen);
      if (client_ != top_) {
        client_->setMinimumSize(0, 0);
        client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        client_->setGeometry(top_->rect());
      }
      return;
    }
    const QSize extra = top_->size() - client_->size();
    const QSize wanted = frame_.size();
    if (client_ != top_) {
      client_->setMinimumSize(0, 0);
      client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      client_->resize(wanted);
    }
    if (top_->minimumSize() == top_->maximumSize()) {
      top_->setFixedSize(wanted + extra);  // a fixed border stays fixed
    } else {
      top_->resize(wanted + extra);
    }
  }

  void WatchScreen(QScreen* screen) {
    disconnect(screen_connection_);
    if (!screen) return;
    screen_connection_ = connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) {
      if (mode_ == DisplayMode::kFullScreen && top_) {
        if (QScreen* s = top_->screen()) top_->setGeometry(s->geometry());
      }
      Lost();
    });
  }

  void Lost() {
    away_ = false;
    ++display_->losses;
    if (mode_ == DisplayMode::kFullScreen && client_ != top_ && client_ && top_) {
      client_->setGeometry(top_->rect());
    }
  }

  Display* display_;
  DisplayMode mode_;
  QPointer<QWidget> client_;
  QPointer<QWidget> top_;
  QImage frame_;
  bool away_ = false;
  QMetaObject::Connection screen_connection_;
  QRect saved_top_geometry_, saved_client_geometry_;
  QSize saved_top_min_, saved_top_max_, saved_client_min_, saved_client_max_;
  Qt::WindowStates saved_top_state_;
};

HandleRegistry<std::unique_ptr<Display>>& Displays() {
  static HandleRegistry<std::unique_ptr<Display>> registry(HandleTag::kDisplay);
  return registry;
}

Display* Find(Handle display) {
  std::unique_ptr<Display>* found = Displays().Find(display);
  return found ? found->get() : nullptr;
}

}  // namespace

Handle AttachDisplay(Handle window, DisplayMode mode, int width, int height) {
  if (mode != DisplayMode::kWindow && mode != DisplayMode::kFullScreen) return 0;
  if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return 0;
  QWidget* client = FormClientWidget(window);
  if (!client) return 0;
  auto owned = std::make_unique<Display>();
  Display* display = owned.get();
  const Handle handle = Displays().Add(std::move(owned));
  if (!handle) return 0;
  display->view = new FrameView(client, display, mode, width, height);
  if (!display->view->FrameValid()) {
    DetachDisplay(handle);
    return 0;
  }
  return handle;
}

bool PresentFrame(Handle display, const uint32_t* xrgb, int width, int height, int pitch) {
  Display* d = Find(display);
  if (!d || !d->view || !xrgb) return false;
  if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return false;
  if (pitch < width) return false;
  d->view->SetFrame(xrgb, width, height, pitch);
  return d->view->FrameValid();
}

uint32_t DisplayLossCount(Handle display) {
  const Display* d = Find(display);
  return d ? d->losses : 0;
}

void DetachDisplay(Handle display) {
  std::optional<std::unique_ptr<Display>> gone = Displays().Take(display);
  if (!gone) return;
  if (FrameView* view = (*gone)->view.data()) {
    view->RestoreWindow();
    delete view;
  }
}

}  // namespace pf
