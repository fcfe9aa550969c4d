// A form that records its events, and a wait that keeps yielding, shared by
// the window system's tests.
// SPDX-License-Identifier: Zlib
#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "pf_window.h"

namespace pf_test {

struct KeyDown {
  int16_t code;
  int16_t shift;
  bool operator==(const KeyDown&) const = default;
};

class RecordingForm : public pf::Form {
 public:
  int loads = 0;
  int unloads = 0;
  std::vector<KeyDown> keys;
  int16_t refuse_unload = 0;            // what OnUnload puts into Cancel
  int16_t swallow_code = -1;            // a key code that the handler sets to 0
  std::function<void(int16_t)> on_key;  // runs after recording

 protected:
  void OnLoad() override { ++loads; }
  void OnUnload(int16_t& cancel) override {
    ++unloads;
    cancel = refuse_unload;
  }
  void OnKeyDown(int16_t& key_code, int16_t shift) override {
    keys.push_back({key_code, shift});
    if (on_key) on_key(key_code);
    if (key_code == swallow_code) key_code = 0;
  }
};

// Yields until `done` holds or `ms` milliseconds have passed.
inline bool YieldUntil(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    pf::DoEvents();
    QThread::msleep(2);
  }
  return true;
}

}  // namespace pf_test
