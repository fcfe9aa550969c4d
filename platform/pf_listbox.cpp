// The unsorted list box, its handle, and the line-adding call through which
// the graphics library fills it (the original platform's add-string message).
// Called by the display-mode lister's window and by libzelv.so.
// SPDX-License-Identifier: Zlib
#include <QApplication>
#include <QFont>
#include <QListWidget>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "pf_widgets.h"
#include "pf_window.h"
#include "pf_window_internal.h"
#include "pf_zelv.h"
#include "sh_faces.h"
#include "sh_handles.h"

namespace pf {

struct ListBox::Impl : public detail::FormControl<QListWidget> {};

ListBox::ListBox(Form& parent, int left, int top, int width, int height)
    : impl_(std::make_unique<Impl>()) {
  auto* list = new QListWidget(detail::ImplOf(parent)->window());
  list->setSortingEnabled(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  impl_->Attach(parent, list, detail::WidgetKind::kListBox, left, top, width, height);
}

ListBox::~ListBox() = default;

void ListBox::SetFont(const FontSpec& wanted) {
  if (!impl_->widget) return;
  // The original platform's face names through our fontconfig file, as the
  // text layer asks for them.
  const sh::Substitute face = sh::SubstituteFace(wanted.face);
  QFont font(QString::fromStdString(face.family));
  // Points at the original platform's 96 dots per inch, so that a 9.75-point
  // face is 13 pixels high whatever the screen reports.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(wanted.points * 96.0 / 72.0))));
  const int weight = face.bold ? std::max(wanted.weight, 700) : wanted.weight;
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
  font.setItalic(wanted.italic);
  font.setUnderline(wanted.underline);
  font.setStrikeOut(wanted.strikeout);
  impl_->widget->setFont(font);
}

Handle ListBox::hWnd() const {
  return impl_->handle;
}

int ListBox::Count() const {
  return impl_->widget ? impl_->widget->count() : 0;
}

std::string ListBox::Item(int index) const {
  if (!impl_->widget || index < 0 || index >= impl_->widget->count()) return {};
  return impl_->widget->item(index)->text().toStdString();
}

QListWidget* ListBoxWidget(Handle listbox) {
  return static_cast<QListWidget*>(detail::LookupWidget(listbox, detail::WidgetKind::kListBox));
}

int AddListLine(Handle listbox, const char* utf8) {
  if (!utf8 || !QCoreApplication::instance()) return -1;
  // Widgets live on the window's thread only.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) return -1;
  QListWidget* list = ListBoxWidget(listbox);
  if (!list) return -1;
  list->addItem(QString::fromUtf8(utf8));
  return list->count() - 1;
}

}  // namespace pf
