// Presenting the graphics library's frames in a form or a host window: a view
// widget over the client area, full screen or in a client area of the
// picture's size (scaled by a whole factor in a host window), that lends
// the library the image the picture goes into and counts losses of the
// view (window hidden or minimised and shown again, screen changed).
// On X11 the picture goes through our own connection into a native child
// window (pf_x11_output.cpp); elsewhere straight into Qt's backing store.
// Called by libzelv.so only.
// SPDX-License-Identifier: Zlib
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
#include <cmath>
#include <cstring>
#include <memory>

#include "pf_widgets.h"
#include "pf_window_internal.h"
#include "pf_x11_output.h"
#include "pf_zelv.h"
#include "sh_handles.h"

namespace pf {

namespace {

constexpr int kMaxFrameSide = 16384;

// Where a frame of `frame` size lands in a view of `area` size: full screen
// scales by the largest whole factor that fits (at least 1), windowed by
// `window_scale`, and both centre.
QRect PictureRect(QSize area, QSize frame, PresentMode mode, int window_scale) {
  int scale = window_scale;
  if (mode == PresentMode::kFullScreen) {
    scale = std::max(1, std::min(area.width() / frame.width(), area.height() / frame.height()));
  }
  const QSize size = frame * scale;
  return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
               size);
}

// Where a frame of `frame` size lands among `area` device pixels (a native
// window's own) at `ratio` device pixels per logical pixel. Full screen as
// PictureRect, in device pixels; a window fills its area: by a whole factor
// where the ratio is whole, else by nearest neighbour.
X11Output::Placement DevicePlacement(QSize area, QSize frame, PresentMode mode, qreal ratio,
                                     int* scale) {
  QSize size;
  if (mode == PresentMode::kFullScreen) {
    *scale = std::max(1, std::min(area.width() / frame.width(), area.height() / frame.height()));
    size = frame * *scale;
  } else {
    size = frame * ratio;  // rounded, as Qt sizes the native window
    size = size.boundedTo(area);
    const int whole = size.width() / frame.width();
    *scale = size == frame * whole && whole > 0 ? whole : 0;
  }
  X11Output::Placement at;
  at.x = (area.width() - size.width()) / 2;
  at.y = (area.height() - size.height()) / 2;
  at.width = size.width();
  at.height = size.height();
  at.window_width = area.width();
  at.window_height = area.height();
  return at;
}

class FrameView;

// The native window that our X connection puts the picture into; Qt only
// places it and tells it when it was exposed.
class OutputWindow : public QWidget {
 public:
  OutputWindow(QWidget* parent, FrameView* view);
  // Null when the X11 way is not open (another platform, an odd visual).
  X11Output* output() const { return output_.get(); }

  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  FrameView* view_;
  std::unique_ptr<X11Output> output_;
};

// What a frame view handle names. It outlives its view: the form may
// destroy the view with its window before the library detaches.
struct Attachment {
  QPointer<FrameView> view;
  uint32_t losses = 0;
};

class FrameView : public QWidget {
 public:
  FrameView(QWidget* client, Attachment* attachment, PresentMode mode, QSize frame,
            FrameRepainter repaint, void* context)
      : QWidget(client),
        attachment_(attachment),
        mode_(mode),
        client_(client),
        top_(client->window()),
        frame_(frame),
        repaint_(repaint),
        context_(context),
        host_(detail::IsHostWindow(client)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Qt drops a motion without buttons at the first widget under the
    // pointer that does not track the mouse: a host window tells it, so it
    // must pass through here.
    setMouseTracking(host_);
    saved_top_geometry_ = top_->geometry();
    saved_top_min_ = top_->minimumSize();
    saved_top_max_ = top_->maximumSize();
    saved_top_state_ = top_->windowState();
    saved_client_geometry_ = client_->geometry();
    saved_client_min_ = client_->minimumSize();
    saved_client_max_ = client_->maximumSize();
    saved_host_full_screen_ = detail::HostWindowLayout(top_).full_screen;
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
    if (QGuiApplication::platformName() == QLatin1String("xcb")) OpenOutputWindow();
  }

  ~FrameView() override {
    if (top_) top_->removeEventFilter(this);
    if (client_ && client_ != top_) client_->removeEventFilter(this);
  }

  // Puts the window back as it was before the frame view was attached.
  void RestoreWindow() {
    if (!top_) return;
    if (host_) {
      // A host window keeps its own size for the program's choices.
      detail::SetHostFullScreen(top_, saved_host_full_screen_);
      return;
    }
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

  // Lends the image the frame goes into (BeginFrame): on X11 one of the
  // output's images; elsewhere the backing store's image itself, where the
  // picture can go there at one device pixel per pixel.
  FrameStart Begin(FrameTarget* target) {
    ending_ = Ending::kNone;
    if (picture_) {
      int scale = 0;
      const X11Output::Placement at = Placement(&scale);
      if (at.width <= 0 || at.height <= 0) return FrameStart::kKept;  // nothing of it fits
      std::ptrdiff_t pitch = 0;
      uint32_t* pixels = picture_->output()->Begin(at.width, at.height, &pitch);
      if (!pixels) return FrameStart::kFailed;
      *target = FrameTarget{pixels, pitch, scale, at.width, at.height};
      put_at_ = at;
      ending_ = Ending::kPut;
      return FrameStart::kLent;
    }
    // A hidden view paints the kept picture when shown.
    if (!isVisible()) return FrameStart::kKept;
    if (LendBackingStore(target)) {
      ending_ = Ending::kFlush;
      return FrameStart::kLent;
    }
    ending_ = Ending::kRepaint;
    return FrameStart::kKept;
  }

  // Shows what Begin started (EndFrame).
  void End() {
    const Ending ending = ending_;
    ending_ = Ending::kNone;
    switch (ending) {
      case Ending::kPut:
        if (picture_) picture_->output()->Put(put_at_);
        break;
      case Ending::kFlush:
        if (QBackingStore* store = backingStore()) {
          store->endPaint();
          store->flush(painted_);
        }
        break;
      case Ending::kRepaint:
        // The synchronous repaint lends the backing store's image to
        // PaintPicture, which has the library repaint the kept frame.
        if (isVisible()) repaint(Target());
        break;
      case Ending::kNone:
        break;
    }
  }

  // The output window was exposed and kept no image of the picture's size:
  // the library makes the kept picture again, as a frame of its own.
  void RepaintOutput() {
    FrameTarget target;
    if (!picture_ || Begin(&target) != FrameStart::kLent) return;
    repaint_(context_, target);
    End();
  }

  QRect Target() const { return PictureRect(size(), frame_, Mode(), WindowScale()); }
  // On X11: where the picture lies in the output window, whose native
  // window covers the view, in device pixels (a scaled screen has 1.5 or 2
  // of them to a logical pixel); `scale` the whole factor, 0 for none.
  X11Output::Placement Placement(int* scale) const {
    const qreal ratio = picture_ ? picture_->devicePixelRatioF() : devicePixelRatioF();
    // As Qt sizes a native window from its logical geometry.
    const QSize area = size() * ratio;
    // A host window's own whole factor comes on top of the screen's.
    return DevicePlacement(area, frame_, Mode(), ratio * WindowScale(), scale);
  }
  int Scale() const { return Target().width() / frame_.width(); }

  // The frame pixel shown at `pos` (the view's logical pixels): through the
  // device pixels the X11 output places the picture in, else through the
  // logical rectangle that Qt paints it into. The pixel under the point is
  // found first, then its frame pixel by the present's own rule (pixel x
  // of a picture w wide shows frame pixel x * frame width / w), so that a
  // point maps to the pixel it shows on any scale.
  bool PicturePoint(QPointF pos, QPoint* out) const {
    QRect shown = Target();
    if (picture_) {
      int scale = 0;
      const X11Output::Placement at = Placement(&scale);
      pos *= picture_->devicePixelRatioF();
      shown = QRect(at.x, at.y, at.width, at.height);
    }
    if (shown.isEmpty()) return false;
    // A pointer on pixel 3 of a 150 % screen reads 2.0 logical, and 2.0 x
    // 1.5 may come back a hair under 3.
    constexpr double kSlack = 1e-4;
    auto frame_pixel = [](double at, int origin, int shown_size, int frame_size) {
      const int64_t pixel = static_cast<int64_t>(std::floor(at + kSlack)) - origin;
      const int64_t scaled = pixel * frame_size;
      // Floor division: left of or above the picture is negative.
      return static_cast<int>(scaled >= 0 ? scaled / shown_size
                                          : -((-scaled + shown_size - 1) / shown_size));
    };
    *out = QPoint(frame_pixel(pos.x(), shown.x(), shown.width(), frame_.width()),
                  frame_pixel(pos.y(), shown.y(), shown.height(), frame_.height()));
    return true;
  }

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
    if (picture_) picture_->setGeometry(rect());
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
  void OpenOutputWindow() {
    auto* picture = new OutputWindow(this, this);
    if (!picture->output()) {
      delete picture;
      return;
    }
    picture_ = picture;
    picture_->setMouseTracking(host_);
    // The whole view: on a scaled screen the picture's place in device
    // pixels may lie between two logical ones, so the output places it.
    picture_->setGeometry(rect());
    picture_->show();
  }

  // The backing store's image where the picture can go straight into it
  // at one device pixel per pixel (not on a scaled screen), `at` in the
  // top-level window's pixels; null otherwise.
  static uint32_t* StoreRect(QPaintDevice* device, const QRect& at, std::ptrdiff_t* pitch) {
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (image->devicePixelRatio() != 1.0 || !image->rect().contains(at) ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied)) {
      return nullptr;
    }
    *pitch = image->bytesPerLine() / 4;
    return reinterpret_cast<uint32_t*>(image->scanLine(at.y())) + at.x();
  }

  // Begins a paint of the backing store over the picture and lends its
  // image, as Qt's own repaint would; false (no paint begun) where the
  // image does not take the picture straight, a widget lies over it, or
  // Qt's repaint would wait (a minimised or unexposed window).
  bool LendBackingStore(FrameTarget* target) {
    QBackingStore* store = backingStore();
    const QWindow* native = window()->windowHandle();
    if (!store || !native || !native->isExposed() || window()->isMinimized()) return false;
    const QRect shown = Target();
    if (shown.isEmpty() || devicePixelRatioF() != 1.0 || Covered(shown)) return false;
    const QRect at(mapTo(window(), shown.topLeft()), shown.size());
    store->beginPaint(at);
    std::ptrdiff_t pitch = 0;
    uint32_t* pixels = StoreRect(store->paintDevice(), at, &pitch);
    if (!pixels) {
      store->endPaint();
      return false;
    }
    *target = FrameTarget{pixels, pitch, Scale(), shown.width(), shown.height()};
    painted_ = QRegion(at);
    return true;
  }

  // Whether a widget shown over the view overlaps `shown` (the view's own
  // pixels): a paint of ours would cover it, Qt's own repaint would not.
  bool Covered(const QRect& shown) const {
    const QWidget* parent = parentWidget();
    if (!parent) return false;
    const QRect in_parent = shown.translated(pos());
    bool above = false;
    for (const QObject* child : parent->children()) {
      if (child == this) {
        above = true;
        continue;
      }
      const auto* widget = qobject_cast<const QWidget*>(child);
      if (above && widget && widget->isVisible() && !widget->isWindow() &&
          widget->geometry().intersects(in_parent)) {
        return true;
      }
    }
    return false;
  }

  // Writes the picture again straight into the backing store's image when
  // this paint goes there at one device pixel per pixel; otherwise (a grab,
  // a scaled screen) through an image of the frame's size. Qt paints a
  // widget into its window's backing store by redirecting it there, at no
  // offset; a grab redirects it elsewhere.
  void PaintPicture(const QRect& target) {
    QBackingStore* store = backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    const QPoint at = mapTo(window(), target.topLeft());
    QPoint offset;
    const QPaintDevice* redirect = redirected(&offset);
    const bool to_store = !redirect || (redirect == device && offset.isNull());
    std::ptrdiff_t pitch = 0;
    if (uint32_t* pixels =
            to_store ? StoreRect(device, QRect(at, target.size()), &pitch) : nullptr) {
      repaint_(context_, FrameTarget{pixels, pitch, Scale(), target.width(), target.height()});
      return;
    }
    QImage picture(frame_, QImage::Format_RGB32);
    if (picture.isNull()) return;
    repaint_(context_, FrameTarget{reinterpret_cast<uint32_t*>(picture.bits()),
                                   picture.bytesPerLine() / 4, 1, frame_.width(), frame_.height()});
    QPainter painter(this);
    // Whole factors keep every pixel square; the default scaling is nearest.
    painter.drawImage(target, picture);
  }

  // How the picture is placed now: a host window may change between full
  // screen and its window, and be sized by the player, while it shows; in
  // those the picture takes the largest whole factor that fits, as full
  // screen does.
  PresentMode Mode() const {
    if (!host_) return mode_;
    return detail::HostWindowLayout(top_).fit ? PresentMode::kFullScreen : PresentMode::kWindow;
  }
  int WindowScale() const { return host_ ? detail::HostWindowLayout(top_).scale : 1; }
  bool FullScreenNow() const {
    return host_ ? detail::HostWindowLayout(top_).full_screen : mode_ == PresentMode::kFullScreen;
  }

  // Sizes the window for the mode: the whole screen, or a client area of
  // exactly the frame's size. A host window sizes itself.
  void Fit() {
    if (host_) {
      detail::SetHostFullScreen(top_, mode_ == PresentMode::kFullScreen);
      return;
    }
    if (mode_ == PresentMode::kFullScreen) {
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
    const QSize wanted = frame_;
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
      if (top_ && FullScreenNow()) {
        if (QScreen* s = top_->screen()) top_->setGeometry(s->geometry());
      }
      Lost();
    });
  }

  void Lost() {
    away_ = false;
    ++attachment_->losses;
    if (mode_ == PresentMode::kFullScreen && client_ != top_ && client_ && top_) {
      client_->setGeometry(top_->rect());
    }
  }

  Attachment* attachment_;
  PresentMode mode_;
  QPointer<QWidget> client_;
  QPointer<QWidget> top_;
  QSize frame_;
  FrameRepainter repaint_;
  void* context_;
  // What End does for the frame Begin started.
  enum class Ending { kNone, kPut, kFlush, kRepaint };
  Ending ending_ = Ending::kNone;
  X11Output::Placement put_at_;  // kPut: where the lent image goes
  QRegion painted_;              // kFlush: the backing store's painted part
  bool host_;                    // top_ is a host window, which keeps its own size and mode
  bool saved_host_full_screen_ = false;
  OutputWindow* picture_ = nullptr;  // on X11 only; a child, deleted with the view
  bool away_ = false;
  QMetaObject::Connection screen_connection_;
  QRect saved_top_geometry_, saved_client_geometry_;
  QSize saved_top_min_, saved_top_max_, saved_client_min_, saved_client_max_;
  Qt::WindowStates saved_top_state_;
};

OutputWindow::OutputWindow(QWidget* parent, FrameView* view) : QWidget(parent), view_(view) {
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

void OutputWindow::paintEvent(QPaintEvent*) {
  // Exposed: the last image if it still fits, else a picture made anew.
  int scale = 0;
  if (output_ && !output_->PutAgain(view_->Placement(&scale))) view_->RepaintOutput();
}

sh::HandleRegistry<std::unique_ptr<Attachment>>& Attachments() {
  static sh::HandleRegistry<std::unique_ptr<Attachment>> registry(sh::HandleTag::kFrameView);
  return registry;
}

Attachment* Find(Handle view) {
  std::unique_ptr<Attachment>* found = Attachments().Find(view);
  return found ? found->get() : nullptr;
}

}  // namespace

namespace detail {

bool PicturePoint(QWidget* client, QPointF pos, QPoint* out) {
  if (!client) return false;
  for (QObject* child : client->children()) {
    if (const auto* view = dynamic_cast<const FrameView*>(child)) {
      return view->PicturePoint(pos - QPointF(view->pos()), out);
    }
  }
  return false;
}

}  // namespace detail

Handle AttachFrameView(Handle window, PresentMode mode, int width, int height,
                       FrameRepainter repaint, void* context) {
  if (mode != PresentMode::kWindow && mode != PresentMode::kFullScreen) return 0;
  if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return 0;
  if (!repaint) return 0;
  QWidget* client = FormClientWidget(window);
  if (!client) return 0;
  auto owned = std::make_unique<Attachment>();
  Attachment* attachment = owned.get();
  const Handle handle = Attachments().Add(std::move(owned));
  if (!handle) return 0;
  const QSize frame(width, height);
  // A host window tells its own factor as it goes (HostWindowLayout).
  attachment->view = new FrameView(client, attachment, mode, frame, repaint, context);
  return handle;
}

FrameStart BeginFrame(Handle view, FrameTarget* target) {
  Attachment* a = Find(view);
  if (!a || !a->view) return FrameStart::kFailed;
  return a->view->Begin(target);
}

void EndFrame(Handle view) {
  Attachment* a = Find(view);
  if (a && a->view) a->view->End();
}

uint32_t FrameViewLossCount(Handle view) {
  const Attachment* a = Find(view);
  return a ? a->losses : 0;
}

void DetachFrameView(Handle view) {
  std::optional<std::unique_ptr<Attachment>> gone = Attachments().Take(view);
  if (!gone) return;
  if (FrameView* view = (*gone)->view.data()) {
    view->RestoreWindow();
    delete view;
  }
}

}  // namespace pf
