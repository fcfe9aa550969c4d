// The form's timer: a QTimer on the window's thread that ticks while its form
// is loaded and enabled. Called by the programs' window classes (the demo's
// first tick runs its whole frame loop, yielding through DoEvents).
// SPDX-License-Identifier: Zlib
#include <QTimer>
#include <memory>

#include "pf_window.h"
#include "pf_window_internal.h"

namespace pf {

struct Timer::Impl : public detail::FormChild {
  Impl(Timer* owner, FormImpl* form, int interval_ms, bool enabled)
      : owner(owner), form(form), interval_ms(interval_ms), enabled(enabled) {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(interval_ms > 0 ? interval_ms : 0);
    QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
  }
  ~Impl() override {
    *alive = false;
    if (form) form->RemoveChild(this);
  }

  void Tick() {
    // A handler that yields must not be entered again by its own next tick.
    if (in_tick) return;
    in_tick = true;
    std::shared_ptr<bool> still_alive = alive;
    owner->OnTimer();
    if (*still_alive) in_tick = false;
  }

  // Ticks only while enabled, with a positive interval, on a loaded form.
  void Update() {
    const bool run = enabled && interval_ms > 0 && form && form->loaded();
    if (run && !timer.isActive()) {
      timer.start();
    } else if (!run) {
      timer.stop();
    }
  }

  void FormLoaded() override { Update(); }
  void FormUnloaded() override { timer.stop(); }
  void FormGone() override {
    timer.stop();
    form = nullptr;
  }

  Timer* owner;
  FormImpl* form;
  int interval_ms;
  bool enabled;
  bool in_tick = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  QTimer timer;
};

Timer::Timer(Form& parent, int interval_ms, bool enabled)
    : impl_(std::make_unique<Impl>(this, detail::ImplOf(parent), interval_ms, enabled)) {
  detail::ImplOf(parent)->AddChild(impl_.get());
}

Timer::~Timer() = default;

void Timer::SetEnabled(bool on) {
  impl_->enabled = on;
  impl_->Update();
}

bool Timer::Enabled() const {
  return impl_->enabled;
}

int Timer::Interval() const {
  return impl_->interval_ms;
}

}  // namespace pf
