// Handles: the numbers by which the platform and the text layer name their
// objects to callers, and the one registry that hands them out. Used by the
// widget, bitmap and frame view registries (pf_window.cpp, pf_bitmap.cpp,
// pf_frame_view.cpp) and by the text layer's device contexts and fonts
// (zgdi_dc.cpp).
// SPDX-License-Identifier: Zlib
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sh_handle_type.h"

namespace sh {

// Which registry a handle belongs to. It sits in the handle's low bits, so
// one registry's handle (or a font's handed over as a context) names
// nothing in another.
enum class HandleTag : Handle { kWidget = 1, kBitmap, kFrameView, kDeviceContext, kFont };

// A handle is (serial << kHandleTagBits) | tag. Serials start at
// kFirstHandleSerial, so every handle is above any surface number, count or
// surface side a caller could pass by mistake, and run below
// kEndHandleSerial, so every handle is a positive 32-bit number for callers
// that keep handles in 32 bits. After the last serial they start again,
// skipping those still in use: a stale handle names nothing until a quarter
// of a billion more objects have been made.
constexpr int kHandleTagBits = 3;
constexpr Handle kFirstHandleSerial = 0x1000;
constexpr Handle kEndHandleSerial = Handle{1} << (31 - kHandleTagBits);

// The numbering half of HandleRegistry, the same for every kind of object.
class HandleNumbering {
 public:
  explicit HandleNumbering(HandleTag tag, Handle next_serial = kFirstHandleSerial);
  // The next handle that `in_use` does not claim, or 0 when every serial is.
  Handle Next(const std::function<bool(Handle)>& in_use);

 private:
  Handle tag_;
  Handle next_serial_;
};

// Objects of one kind named by handle. Every call takes the registry's own
// lock, so any thread may add, find and take. A pointer from Find stays
// valid until that handle is taken; a caller whose objects are shared
// between threads guards their use with a lock of its own (the text layer's
// TableLock); the window system's objects live on the GUI thread.
template <class T>
class HandleRegistry {
 public:
  explicit HandleRegistry(HandleTag tag) : numbering_(tag) { spare_.reserve(kSpareNodes); }

  // A fresh handle for `object`, or 0 when every serial is in use.
  Handle Add(T object) {
    std::lock_guard lock(mutex_);
    const Handle handle = numbering_.Next([this](Handle h) { return live_.contains(h); });
    if (handle == 0) return 0;
    if (spare_.empty()) {
      live_.emplace(handle, std::move(object));
      return handle;
    }
    Node node = std::move(spare_.back());
    spare_.pop_back();
    node.key() = handle;
    node.mapped() = std::move(object);
    live_.insert(std::move(node));
    return handle;
  }

  // The live object, or nullptr for a stale, foreign or made-up handle.
  T* Find(Handle handle) {
    std::lock_guard lock(mutex_);
    const auto it = live_.find(handle);
    return it == live_.end() ? nullptr : &it->second;
  }

  // Removes the object and hands it back; the handle goes stale.
  std::optional<T> Take(Handle handle) {
    std::lock_guard lock(mutex_);
    const auto it = live_.find(handle);
    if (it == live_.end()) return std::nullopt;
    std::optional<T> object(std::move(it->second));
    if (spare_.size() < kSpareNodes) {
      spare_.push_back(live_.extract(it));
    } else {
      live_.erase(it);
    }
    return object;
  }

 private:
  using Node = typename std::unordered_map<Handle, T>::node_type;
  // Nodes of taken objects wait for the next ones: an object made and taken
  // every frame (the demo's context and font) then allocates nothing.
  static constexpr size_t kSpareNodes = 4;

  std::mutex mutex_;
  HandleNumbering numbering_;
  std::unordered_map<Handle, T> live_;
  std::vector<Node> spare_;
};

}  // namespace sh
