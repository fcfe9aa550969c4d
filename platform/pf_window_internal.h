// Inside the window system: the handle registry, the bond between a form and
// its controls, and the key code translation. Used by pf_window*.cpp,
// pf_listbox.cpp and pf_app.cpp only; the programs never see it.
// SPDX-License-Identifier: Zlib
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "pf_window.h"

namespace pf::detail {

// What a registered handle names; a lookup asks for one kind, so a handle of
// another kind (or another registry's handle) gives nullptr.
enum class WidgetKind { kForm, kPictureBox, kListBox, kHostWindow };

// Gives `widget` a fresh handle (sh_handles.h says how handles are made).
Handle RegisterWidget(QWidget* widget, WidgetKind kind);
// The handle goes stale; unknown handles are ignored.
void UnregisterWidget(Handle handle);
// The live widget of that kind, or nullptr.
QWidget* LookupWidget(Handle handle, WidgetKind kind);

// A form's private part, for the controls and timers that live on it.
struct FormAccess {
  static FormImpl* Impl(const Form& form) { return form.impl_.get(); }
};
inline FormImpl* ImplOf(const Form& form) {
  return FormAccess::Impl(form);
}

// Makes the application object when a window is created before Init.
void EnsureApp();

// SIGTERM and SIGINT, watched from Init or the first console dialog on:
// returns the read end of the pipe that each signal writes a byte into (-1
// when it could not be made).
int WatchTerminationSignals();
// True once a termination signal has come; no dialog opens after it.
bool TerminationRequested();
// Takes a signal out of the pipe, rejects every open dialog and closes every
// form as its Close command would.
void ServeTerminationSignal();

// Host windows (pf_host_window.cpp): whether `widget` is one; the whole
// factor by which a windowed picture of `picture` size is shown in it (the
// largest that keeps it within three quarters of its screen's room, but at
// least enough to reach 640 wide or 480 high where that fits on the screen);
// and the Close command sent to each, as a signal does.
bool IsHostWindow(const QWidget* widget);
int HostWindowScale(QWidget* window, QSize picture);
// How a host window shows its picture now: full screen or not; `fit` when
// the picture takes the largest whole factor of the client area, centred
// (full screen, or a window the player may size), else it fills a client
// area of the picture at the whole factor `scale`.
struct HostLayout {
  bool full_screen = false;
  bool fit = false;
  int scale = 1;
};
HostLayout HostWindowLayout(const QWidget* window);
// Switches a host window between full screen and its window.
void SetHostFullScreen(QWidget* window, bool on);
void CloseHostWindows();
// Frame views (pf_frame_view.cpp): the pixel of the picture shown at `pos`
// (logical pixels of `client`, where a frame view is attached), counted
// from the picture's top-left corner, floor-rounded, so that a point on
// the border left of or above the picture gives a negative place; false
// when no frame view shows in `client`.
bool PicturePoint(QWidget* client, QPointF pos, QPoint* out);

// A control or timer that lives on a form and follows its life.
class FormChild {
 public:
  virtual ~FormChild() = default;
  virtual void FormLoaded() {}
  // The form has been unloaded: its window is going away.
  virtual void FormUnloaded() {}
  // The Form object itself is being destroyed before this child.
  virtual void FormGone() {}
};

}  // namespace pf::detail

namespace pf {

// The form's window, its child list and its part of the load/unload story.
class FormImpl {
 public:
  explicit FormImpl(Form* owner);
  ~FormImpl();

  QWidget* window() const { return window_.data(); }
  Form* owner() const { return owner_; }
  bool loaded() const { return loaded_; }
  bool unloaded() const { return unloaded_; }
  bool key_preview() const { return key_preview_; }
  Handle handle() const { return handle_; }

  void SetCaption(const std::string& utf8);
  void SetClientArea(int left, int top, int width, int height);
  void SetFixedSingle();
  void SetKeyPreview(bool on) { key_preview_ = on; }
  void Load();
  void Show();
  void Hide();
  void Unload();

  void AddChild(detail::FormChild* child);
  void RemoveChild(detail::FormChild* child);

  // Runs the form's key-down handler; returns the key code it left (0 asks
  // that the key go no further).
  int16_t DeliverKeyDown(int16_t key_code, int16_t shift);

 private:
  void ApplyGeometry();
  // What an unload and a destroyed form share: off the loaded list, the
  // handle stale, each child told, the window on its way out, and the event
  // loop ended when no form stays loaded.
  void TearDown(void (detail::FormChild::*tell_child)());

  Form* owner_;
  QPointer<QWidget> window_;
  Handle handle_ = 0;
  bool loaded_ = false;
  bool unloaded_ = false;  // once unloaded, a Form stays gone
  bool unloading_ = false;
  bool key_preview_ = false;
  bool fixed_ = false;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // pixels
  std::vector<detail::FormChild*> children_;
};

}  // namespace pf

namespace pf::detail {

// The form whose window is `widget`'s top-level window, or nullptr.
FormImpl* FormOfWidget(const QWidget* widget);

// Number of forms that are loaded.
int32_t LoadedFormCount();
// Every loaded form, for the signal handler's Close.
std::vector<Form*> LoadedForms();

// Twips to pixels, to the nearest pixel.
int TwipsToPixels(int twips);

// The platform's virtual-key code for a Qt key event's parts, or 0 for a key
// it has no code for. `native_scan_code` is the X key code (0 when unknown):
// it gives letters and digits by position on layouts whose keys are not Latin.
int16_t VirtualKeyCode(int qt_key, Qt::KeyboardModifiers modifiers, uint32_t native_scan_code);
// Shift state bits: 1 Shift, 2 Ctrl, 4 Alt.
int16_t ShiftState(Qt::KeyboardModifiers modifiers);

// A control on a form (picture box, list box): its widget placed in twips,
// its handle, and the part of the form's life that every control shares.
template <typename W>
struct FormControl : FormChild {
  ~FormControl() override {
    UnregisterWidget(handle);
    if (form) form->RemoveChild(this);
    delete widget.data();
  }
  void FormUnloaded() override {
    UnregisterWidget(handle);
    handle = 0;
  }
  void FormGone() override {
    FormUnloaded();
    form = nullptr;
  }

  // Puts `control` on `parent` at a place and size given in twips, shows it
  // and gives it a handle of `kind`.
  void Attach(Form& parent, W* control, WidgetKind kind, int left, int top, int width, int height) {
    form = ImplOf(parent);
    control->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                         TwipsToPixels(height));
    control->show();
    widget = control;
    handle = RegisterWidget(control, kind);
    form->AddChild(this);
  }

  FormImpl* form = nullptr;
  QPointer<W> widget;
  Handle handle = 0;
};

}  // namespace pf::detail
