// Forms on Qt widgets: the top-level window, its load/unload/key-down events,
// the handle registry, the yield (DoEvents), the event loop (Run) and the
// call it makes before each of the window system's turns (CallBeforeEachTurn).
// Called by the programs' window classes and main(); the graphics library
// reaches windows through FormClientWidget.
// SPDX-License-Identifier: Zlib
#include "pf_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "pf_widgets.h"
#include "pf_window_internal.h"
#include "pf_zelv.h"
#include "sh_handles.h"

namespace pf {
namespace detail {
namespace {

// ---- Handle registry ----------------------------------------------------

struct Registered {
  QPointer<QWidget> widget;
  WidgetKind kind;
};

sh::HandleRegistry<Registered>& Widgets() {
  static sh::HandleRegistry<Registered> registry(sh::HandleTag::kWidget);
  return registry;
}

// ---- Loaded forms and windows waiting to be destroyed ------------------

std::vector<FormImpl*> g_loaded;
// How deep we are inside a form window's own event dispatch. A window must
// not be deleted while Qt is still delivering an event to it, so an unload
// from inside a handler leaves the window here until the dispatch is over.
int g_dispatch_depth = 0;
std::vector<QPointer<QWidget>> g_graveyard;
int g_run_depth = 0;

struct DispatchScope {
  DispatchScope() { ++g_dispatch_depth; }
  ~DispatchScope() { --g_dispatch_depth; }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

void BuryDeadWindows() {
  if (g_dispatch_depth > 0) return;
  std::vector<QPointer<QWidget>> dead;
  dead.swap(g_graveyard);
  for (QPointer<QWidget>& w : dead) delete w.data();
}

// ---- The form's window ---------------------------------------------------

// A window whose place would put part of it off its screen's available area
// (a designed place made for a smaller screen, or a window grown by a scaled
// one) moves just enough to fit; the top-left corner wins where it cannot.
void KeepOnScreen(QWidget* window) {
  if (window->isFullScreen() || window->isMaximized()) return;
  QScreen* screen = window->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  QPoint at = frame.topLeft();
  at.setX(std::max(area.left(), std::min(at.x(), area.left() + area.width() - frame.width())));
  at.setY(std::max(area.top(), std::min(at.y(), area.top() + area.height() - frame.height())));
  if (at != frame.topLeft()) window->move(at);
}

class FormWindow : public QWidget {
 public:
  explicit FormWindow(FormImpl* form) : QWidget(nullptr, Qt::Window), form_(form) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
  }
  FormImpl* form() const { return form_; }
  void Detach() { form_ = nullptr; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    KeepOnScreen(this);
    QWidget::resizeEvent(event);
  }

  // The Close command (title bar, window manager, xclose) unloads the form;
  // Qt must not close or hide the window by itself.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (!form_ || !form_->loaded()) return;
    DispatchScope scope;
    form_->owner()->Close();
  }

  // Keys reach the form itself when no control took them. With key preview
  // the application filter has delivered them already.
  void keyPressEvent(QKeyEvent* event) override {
    if (!form_ || !form_->loaded() || form_->key_preview()) {
      QWidget::keyPressEvent(event);
      return;
    }
    const int16_t code = VirtualKeyCode(event->key(), event->modifiers(), event->nativeScanCode());
    if (code == 0) {
      QWidget::keyPressEvent(event);
      return;
    }
    DispatchScope scope;
    form_->DeliverKeyDown(code, ShiftState(event->modifiers()));
    event->accept();
  }

 private:
  FormImpl* form_;
};

// Key preview: the form's handler sees every key before the control that has
// the focus. Qt offers a key first to the focus widget and then to its
// parents; this filter catches the first offer, runs the form's handler and
// then passes the same event on itself, so that the handler runs once per key.
class KeyPreviewFilter : public QObject {
 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || event == passing_on_) return false;
    if (!receiver->isWidgetType()) return false;
    QWidget* widget = static_cast<QWidget*>(receiver);
    FormImpl* form = FormOfWidget(widget);
    if (!form || !form->loaded() || !form->key_preview()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int16_t code = VirtualKeyCode(key->key(), key->modifiers(), key->nativeScanCode());
    if (code == 0) return false;

    QPointer<QWidget> target(widget);
    int16_t left_code;
    {
      DispatchScope scope;
      left_code = form->DeliverKeyDown(code, ShiftState(key->modifiers()));
    }
    // The handler may have unloaded the form (Esc), even destroyed it, or
    // swallowed the key.
    key->accept();
    if (left_code == 0 || !target || FormOfWidget(target) != form || !form->loaded()) return true;

    DispatchScope scope;
    QEvent* outer = passing_on_;
    passing_on_ = event;
    QApplication::sendEvent(target.data(), event);
    passing_on_ = outer;
    event->accept();
    return true;
  }

 private:
  QEvent* passing_on_ = nullptr;
};

void InstallKeyPreview() {
  static KeyPreviewFilter* filter = nullptr;
  if (filter) return;
  filter = new KeyPreviewFilter;
  qApp->installEventFilter(filter);
}

}  // namespace

Handle RegisterWidget(QWidget* widget, WidgetKind kind) {
  return Widgets().Add(Registered{QPointer<QWidget>(widget), kind});
}

void UnregisterWidget(Handle handle) {
  Widgets().Take(handle);
}

QWidget* LookupWidget(Handle handle, WidgetKind kind) {
  const Registered* found = Widgets().Find(handle);
  return found && found->kind == kind ? found->widget.data() : nullptr;
}

void EnsureApp() {
  if (QApplication::instance()) return;
  // QApplication keeps references to these for its whole life.
  static int argc = 1;
  static char name[] = "zelvane";
  static char* argv[] = {name, nullptr};
  Init(argc, argv);
}

int TwipsToPixels(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

FormImpl* FormOfWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  const auto* window = dynamic_cast<const FormWindow*>(widget->window());
  return window ? window->form() : nullptr;
}

int32_t LoadedFormCount() {
  return static_cast<int32_t>(g_loaded.size());
}

std::vector<Form*> LoadedForms() {
  std::vector<Form*> forms;
  for (FormImpl* form : g_loaded) forms.push_back(form->owner());
  return forms;
}

}  // namespace detail

// The registry, the loaded-form list and the graveyard above serve FormImpl.
using namespace detail;

// ---- FormImpl ----------------------------------------------------------

FormImpl::FormImpl(Form* owner) : owner_(owner) {
  EnsureApp();
  InstallKeyPreview();
  window_ = new FormWindow(this);
  handle_ = RegisterWidget(window_.data(), WidgetKind::kForm);
}

FormImpl::~FormImpl() {
  // A Form destroyed while loaded goes without its unload event: the derived
  // object that would handle it no longer exists.
  TearDown(&detail::FormChild::FormGone);
}

void FormImpl::TearDown(void (detail::FormChild::*tell_child)()) {
  const bool was_loaded = loaded_;
  loaded_ = false;
  g_loaded.erase(std::remove(g_loaded.begin(), g_loaded.end(), this), g_loaded.end());
  UnregisterWidget(handle_);
  handle_ = 0;
  std::vector<detail::FormChild*> children = children_;
  for (detail::FormChild* child : children) (child->*tell_child)();
  if (auto* window = static_cast<FormWindow*>(window_.data())) {
    window->Detach();
    window->hide();
    g_graveyard.emplace_back(window);
    // Qt deletes it on its own once back in its event loop, should no yield
    // or Run come first.
    window->deleteLater();
    BuryDeadWindows();
  }
  if (was_loaded && g_loaded.empty() && g_run_depth > 0) QCoreApplication::exit(0);
}

void FormImpl::SetCaption(const std::string& utf8) {
  if (window_) window_->setWindowTitle(QString::fromUtf8(utf8.data(), utf8.size()));
}

void FormImpl::SetClientArea(int left, int top, int width, int height) {
  left_ = TwipsToPixels(left);
  top_ = TwipsToPixels(top);
  width_ = std::max(1, TwipsToPixels(width));
  height_ = std::max(1, TwipsToPixels(height));
  ApplyGeometry();
}

void FormImpl::SetFixedSingle() {
  fixed_ = true;
  if (!window_) return;
  const bool was_visible = window_->isVisible();
  // Title, system menu and Close only: no minimise or maximise button.
  window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  ApplyGeometry();
  if (was_visible) window_->show();
}

void FormImpl::ApplyGeometry() {
  if (!window_ || width_ <= 0 || height_ <= 0) return;
  if (fixed_) {
    window_->setFixedSize(width_, height_);
  } else {
    window_->setMinimumSize(0, 0);
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  window_->setGeometry(left_, top_, width_, height_);
  KeepOnScreen(window_);
}

void FormImpl::Load() {
  if (loaded_ || unloaded_ || !window_) return;
  loaded_ = true;
  g_loaded.push_back(this);
  std::vector<detail::FormChild*> children = children_;
  for (detail::FormChild* child : children) child->FormLoaded();
  owner_->OnLoad();
}

void FormImpl::Show() {
  if (unloaded_ || !window_) return;
  if (!loaded_) Load();
  // OnLoad may have unloaded the form again.
  if (!loaded_ || !window_) return;
  window_->show();
  // Shown, it may have gained a window manager's frame.
  KeepOnScreen(window_);
  // Keys go to the window just shown, as when a program starts. The offscreen
  // platform has no stacking and says so on every call.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    window_->raise();
    window_->activateWindow();
  }
}

void FormImpl::Hide() {
  if (window_) window_->hide();
}

void FormImpl::Unload() {
  if (!loaded_ || unloading_) return;
  unloading_ = true;
  int16_t cancel = 0;
  owner_->OnUnload(cancel);
  unloading_ = false;
  // As on the original platform, a handler that sets Cancel keeps the form.
  if (cancel != 0 || !loaded_) return;

  unloaded_ = true;
  TearDown(&detail::FormChild::FormUnloaded);
}

void FormImpl::AddChild(detail::FormChild* child) {
  children_.push_back(child);
  if (loaded_) child->FormLoaded();
  if (unloaded_) child->FormUnloaded();
}

void FormImpl::RemoveChild(detail::FormChild* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

int16_t FormImpl::DeliverKeyDown(int16_t key_code, int16_t shift) {
  owner_->OnKeyDown(key_code, shift);
  return key_code;
}

// ---- Form --------------------------------------------------------------

Form::Form() : impl_(std::make_unique<FormImpl>(this)) {}
Form::~Form() = default;

void Form::SetCaption(const std::string& utf8) {
  impl_->SetCaption(utf8);
}
void Form::SetClientArea(int left, int top, int width, int height) {
  impl_->SetClientArea(left, top, width, height);
}
void Form::SetFixedSingle() {
  impl_->SetFixedSingle();
}
void Form::SetKeyPreview(bool on) {
  impl_->SetKeyPreview(on);
}
void Form::Load() {
  impl_->Load();
}
void Form::Show() {
  impl_->Show();
}
void Form::Hide() {
  impl_->Hide();
}
void Form::Unload() {
  impl_->Unload();
}
bool Form::Loaded() const {
  return impl_->loaded();
}
Handle Form::hWnd() const {
  return impl_->handle();
}
void Form::Close() {
  impl_->Unload();
}

// ---- Handles, yield and event loop --------------------------------------

QWidget* FormClientWidget(Handle window) {
  if (QWidget* form = detail::LookupWidget(window, detail::WidgetKind::kForm)) return form;
  return detail::LookupWidget(window, detail::WidgetKind::kHostWindow);
}

bool IsWindowHandle(Handle window) {
  return FormClientWidget(window) != nullptr;
}

namespace {

// The call made before each of the window system's turns.
struct EachTurn {
  void (*fn)(void*) = nullptr;
  void* context = nullptr;
  bool hooked = false;  // the event loop calls RunBeforeTurn before it waits
};

EachTurn& Standing() {
  static EachTurn standing;
  return standing;
}

void RunBeforeTurn() {
  const EachTurn& standing = Standing();
  if (standing.fn) standing.fn(standing.context);
}

}  // namespace

void CallBeforeEachTurn(void (*fn)(void*), void* context) {
  EachTurn& standing = Standing();
  standing.fn = fn;
  standing.context = context;
  if (standing.hooked || !fn) return;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &RunBeforeTurn);
    standing.hooked = true;
  }
}

int32_t DoEvents() {
  // Windows belong to the window's thread; elsewhere there is nothing to run.
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    RunBeforeTurn();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    detail::BuryDeadWindows();
  }
  return detail::LoadedFormCount();
}

int Run() {
  if (!QCoreApplication::instance()) return 0;
  QApplication::setQuitOnLastWindowClosed(false);
  ++detail::g_run_depth;
  while (detail::LoadedFormCount() > 0) QApplication::exec();
  --detail::g_run_depth;
  detail::BuryDeadWindows();
  return 0;
}

}  // namespace pf
