// The picture box: a bordered control that holds one bitmap, shows it, sizes
// itself to it and gives the bitmap's handle to whoever needs the pixels.
// Called by the demo's window, which hands the handle to the graphics library.
// SPDX-License-Identifier: Zlib
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include "pf_bitmap.h"
#include "pf_window.h"
#include "pf_window_internal.h"
#include "pf_zelv.h"

namespace pf {

namespace {

// The original platform's sunken three-dimensional border: two pixels on
// every side, so a 64 x 32 picture makes a 68 x 36 box.
constexpr int kBorder = 2;

class PictureWidget : public QWidget {
 public:
  explicit PictureWidget(QWidget* parent) : QWidget(parent) {}
  void SetImage(QImage image) {
    image_ = std::move(image);
    update();
  }

 protected:
  // A picture box keeps the keys sent to it (its own key-down, which no
  // program handles), as on the original platform: the form sees them only
  // with key preview on, never by Qt passing them up to the window.
  void keyPressEvent(QKeyEvent* event) override { event->accept(); }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int w = width(), h = height();
    painter.fillRect(rect(), palette().window());
    if (!image_.isNull()) painter.drawImage(kBorder, kBorder, image_);
    // Outer edge: shadow above and left, highlight below and right; the
    // inner edge darker still, as a sunken control is drawn.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, w - 2, 0);
    painter.drawLine(0, 0, 0, h - 2);
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, 0, w - 1, h - 1);
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(1, 1, w - 3, 1);
    painter.drawLine(1, 1, 1, h - 3);
    painter.setPen(QColor(212, 208, 200));
    painter.drawLine(1, h - 2, w - 2, h - 2);
    painter.drawLine(w - 2, 1, w - 2, h - 2);
  }

 private:
  QImage image_;
};

// A displayable copy of a platform bitmap, or a null image.
QImage ImageOfBitmap(Handle bitmap) {
  BitmapInfo info;
  if (!GetBitmap(bitmap, &info) || !info.bits || info.width <= 0 || info.height <= 0) return {};
  if (info.bits_per_pixel == 8) {
    QImage image(info.bits, info.width, info.height, info.pitch, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < info.color_count; ++i) table.push_back(info.colors[i] | 0xFF000000u);
    // Indices beyond the colour table show black rather than nothing.
    while (table.size() < 256) table.push_back(0xFF000000u);
    image.setColorTable(table);
    return image.convertToFormat(QImage::Format_RGB32);
  }
  if (info.bits_per_pixel == 32) {
    return QImage(info.bits, info.width, info.height, info.pitch, QImage::Format_ARGB32).copy();
  }
  return {};
}

}  // namespace

// The picture outlives the window: the unload handler may still hand its
// handle on, and it stays valid until the box itself goes.
struct PictureBox::Impl : public detail::FormControl<PictureWidget> {
  ~Impl() override { DeleteBitmap(bitmap); }
  Handle bitmap = 0;
};

PictureBox::PictureBox(Form& parent, int left, int top, int width, int height)
    : impl_(std::make_unique<Impl>()) {
  impl_->Attach(parent, new PictureWidget(detail::ImplOf(parent)->window()),
                detail::WidgetKind::kPictureBox, left, top, width, height);
}

PictureBox::~PictureBox() = default;

bool PictureBox::SetPicture(const unsigned char* bmp, std::size_t size) {
  const Handle bitmap = LoadBitmapFromBmp(bmp, size);
  if (bitmap == 0) return false;
  DeleteBitmap(impl_->bitmap);
  impl_->bitmap = bitmap;
  if (PictureWidget* widget = impl_->widget.data()) {
    QImage image = ImageOfBitmap(bitmap);
    widget->SetImage(image);
    if (!image.isNull()) {
      widget->resize(image.width() + 2 * kBorder, image.height() + 2 * kBorder);
    }
  }
  return true;
}

Handle PictureBox::Picture() const {
  return impl_->bitmap;
}

Handle PictureBox::hWnd() const {
  return impl_->handle;
}

}  // namespace pf
