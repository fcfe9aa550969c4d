// Presenting the graphics library's frames in a form or a host window: a view
// widget over the client area, full screen or in a client area of the
// picture's size (scaled by a whole factor in a host window), that lends
// the library the image the picture goes into and counts losses of the
// display (window hidden or minimised and shown again, screen changed).
// On X11 the picture goes through our own connection into a native child
// window (pf_display_x11.cpp); elsewhere straight into Qt's backing store.
// Called by libzelv.so only.
#include <QAbstractEventDispatcher>
#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <memory>

#include "pf_display_x11.h"
#include "pf_handles.h"
#include "pf_window_internal.h"
#include "pf_zelv.h"

namespace pf {

namespace {

constexpr int kMaxFrameSide = 16384;

// Where a frame of `frame` size lands in a view of `area` size: full screen
// scales by the largest whole factor that fits (at least 1), windowed by
// `window_scale`, and both centre.
QRect PictureRect(QSize area, QSize frame, DisplayMode mode, int window_scale) {
  int scale = window_scale;
  if (mode == DisplayMode::kFullScreen) {
    scale = std::max(1, std::min(area.width() / frame.width(), area.height() / frame.height()));
  }
  const QSize size = frame * scale;
  return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
               size);
}

class FrameView;

// The native window that our X connection puts the picture into; Qt only
// places it and tells it when it was exposed.
class PictureWindow : public QWidget {
 public:
  PictureWindow(QWidget* parent, FrameView* view);
  // Null when the X11 way is not open (another platform, an odd visual).
  X11Output* output() const { return output_.get(); }

  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  FrameView* view_;
  std::unique_ptr<X11Output> output_;
};

// What a display handle names. It outlives its view: the form may destroy
// the view with its window before the library detaches.
struct Display {
  QPointer<FrameView> view;
  uint32_t losses = 0;
};

class FrameView : public QWidget {
 public:
  FrameView(QWidget* client, Display* display, DisplayMode mode, int window_scale, QSize frame,
            FrameWriter write, void* context)
      : QWidget(client),
        display_(display),
        mode_(mode),
        window_scale_(window_scale),
        client_(client),
        top_(client->window()),
        frame_(frame),
        write_(write),
        context_(context) {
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
    if (QGuiApplication::platformName() == QLatin1String("xcb")) OpenPictureWindow();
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

  // Has the library write a picture into the image that goes to the screen
  // and shows it; false when nothing could be shown.
  bool Present() {
    const QRect target = Target();
    if (picture_) {
      X11Output* out = picture_->output();
      std::ptrdiff_t pitch = 0;
      uint32_t* pixels = out->Begin(target.width(), target.height(), &pitch);
      if (!pixels) return false;
      write_(context_, FrameTarget{pixels, pitch, Scale()});
      out->Put();
      return true;
    }
    // The synchronous repaint lends the backing store's image to
    // PaintPicture. A hidden view paints the kept picture when shown.
    if (isVisible()) repaint(target);
    return true;
  }

  QRect Target() const { return PictureRect(size(), frame_, mode_, window_scale_); }
  int Scale() const { return Target().width() / frame_.width(); }
  void Write(const FrameTarget& target) { write_(context_, target); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect target = Target();
    // Black around the picture: painted only when the view's size or place
    // changed or it was exposed, never for a present.
    const QRegion border = event->region().subtracted(target);
    if (!border.isEmpty()) {
      QPainter painter(this);
      for (const QRect& r : border) painter.fillRect(r, Qt::black);
    }
    if (!picture_ && event->region().intersects(target)) PaintPicture(target);
  }

  void resizeEvent(QResizeEvent*) override {
    if (picture_) picture_->setGeometry(Target());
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
  void OpenPictureWindow() {
    auto* picture = new PictureWindow(this, this);
    if (!picture->output()) {
      delete picture;
      return;
    }
    picture_ = picture;
    picture_->setGeometry(Target());
    picture_->show();
  }

  // Writes the picture straight into the backing store's image when this
  // paint goes there at one device pixel per pixel; otherwise (a grab, a
  // scaled screen) through an image of the frame's size. Qt paints a widget
  // into its window's backing store by redirecting it there, at no offset;
  // a grab redirects it elsewhere.
  void PaintPicture(const QRect& target) {
    QBackingStore* store = backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    const QPoint at = mapTo(window(), target.topLeft());
    QPoint offset;
    const QPaintDevice* redirect = redirected(&offset);
    const bool to_store = !redirect || (redirect == device && offset.isNull());
    if (to_store && device && device->devType() == QInternal::Image) {
      auto* image = static_cast<QImage*>(device);
      const QImage::Format format = image->format();
      if (image->devicePixelRatio() == 1.0 && image->rect().contains(QRect(at, target.size())) &&
          (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied)) {
        auto* pixels = reinterpret_cast<uint32_t*>(image->scanLine(at.y())) + at.x();
        write_(context_, FrameTarget{pixels, image->bytesPerLine() / 4, Scale()});
        return;
      }
    }
    QImage picture(frame_, QImage::Format_RGB32);
    if (picture.isNull()) return;
    write_(context_,
           FrameTarget{reinterpret_cast<uint32_t*>(picture.bits()), picture.bytesPerLine() / 4, 1});
    QPainter painter(this);
    // Whole factors keep every pixel square; the default scaling is nearest.
    painter.drawImage(target, picture);
  }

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
    const QSize wanted = frame_ * window_scale_;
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
  int window_scale_;  // 1 but in a host window
  QPointer<QWidget> client_;
  QPointer<QWidget> top_;
  QSize frame_;
  FrameWriter write_;
  void* context_;
  PictureWindow* picture_ = nullptr;  // on X11 only; a child, deleted with the view
  bool away_ = false;
  QMetaObject::Connection screen_connection_;
  QRect saved_top_geometry_, saved_client_geometry_;
  QSize saved_top_min_, saved_top_max_, saved_client_min_, saved_client_max_;
  Qt::WindowStates saved_top_state_;
};

PictureWindow::PictureWindow(QWidget* parent, FrameView* view) : QWidget(parent), view_(view) {
  // Only this widget gets an X window of its own, not the form.
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  // Keys and clicks go to the form as if the picture were not there.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  output_ = X11Output::Open(winId());
}

void PictureWindow::paintEvent(QPaintEvent*) {
  // Exposed: the last image if it still fits, else a picture made anew.
  if (output_ && !output_->PutAgain(width(), height())) view_->Present();
}

HandleRegistry<std::unique_ptr<Display>>& Displays() {
  static HandleRegistry<std::unique_ptr<Display>> registry(HandleTag::kDisplay);
  return registry;
}

Display* Find(Handle display) {
  std::unique_ptr<Display>* found = Displays().Find(display);
  return found ? found->get() : nullptr;
}

// The one call waiting for the window system's next turn.
struct NextTurn {
  void (*fn)(void*) = nullptr;
  void* context = nullptr;
  bool hooked = false;  // the event loop calls RunBeforeTurn before it waits
};

NextTurn& Waiting() {
  static NextTurn waiting;
  return waiting;
}

}  // namespace

namespace detail {

void RunBeforeTurn() {
  NextTurn& waiting = Waiting();
  void (*fn)(void*) = waiting.fn;
  if (!fn) return;
  waiting.fn = nullptr;
  fn(waiting.context);
}

}  // namespace detail

void CallBeforeNextTurn(void (*fn)(void*), void* context) {
  NextTurn& waiting = Waiting();
  waiting.fn = fn;
  waiting.context = context;
  if (waiting.hooked || !fn) return;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &detail::RunBeforeTurn);
    waiting.hooked = true;
  }
}

Handle AttachDisplay(Handle window, DisplayMode mode, int width, int height, FrameWriter write,
                     void* context) {
  if (mode != DisplayMode::kWindow && mode != DisplayMode::kFullScreen) return 0;
  if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return 0;
  if (!write) return 0;
  QWidget* client = FormClientWidget(window);
  if (!client) return 0;
  auto owned = std::make_unique<Display>();
  Display* display = owned.get();
  const Handle handle = Displays().Add(std::move(owned));
  if (!handle) return 0;
  const QSize frame(width, height);
  const int window_scale =
      detail::IsHostWindow(client) ? detail::HostWindowScale(client, frame) : 1;
  display->view = new FrameView(client, display, mode, window_scale, frame, write, context);
  return handle;
}

bool PresentFrame(Handle display) {
  Display* d = Find(display);
  return d && d->view && d->view->Present();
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
