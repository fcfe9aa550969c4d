// The shared log behind the stand-in libzelv.so and libzgdi.so (librecorder.so).
// Both stand-ins and the test executable link this one library, so they all
// see the same log, scripts and selections.
// SPDX-License-Identifier: Zlib
#include "recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace rec {
namespace {

// One instance is shared by the logging libraries and the test, and the mutex guards every field.
// Queued holds Script's per-name values in order, fixed holds SetResult's values, and next_font
// advances only on CreateFontA calls that have no scripted result.
struct State {
  std::mutex mutex;
  std::vector<Call> log;
  std::map<std::string, std::deque<int64_t>> queued;
  std::map<std::string, int64_t> fixed;
  std::map<int64_t, int64_t> selected;  // dc -> object put in by SelectObject
  int64_t next_font = kFirstFont;
  std::function<void(const Call&)> hook;
};

// A function-local static is built on its first call, whichever library makes that call, so no
// order of static initialisation between the libraries matters.
State& S() {
  static State* state = new State;  // never destroyed: stand-ins may run at exit
  return *state;
}

// These routines take a NUL-terminated string, so their data is copied up to the NUL.
bool IsString(const std::string& name) {
  return name == "ZVSetPalette" || name == "CreateFontA";
}

// Bytes that the call's input pointer points at, read no further than the
// arguments allow.
std::string PointedData(const std::string& name, const std::vector<int64_t>& ints,
                        const void* ptr) {
  const char* bytes = static_cast<const char*>(ptr);
  if (IsString(name)) return bytes;
  // The size check makes sure a count is present. The count is clamped to 0..256, so 254 entries
  // copy 254 × sizeof(ZVPaletteEntry) bytes, and a negative count copies none.
  if (name == "ZVSetPaletteEntries" && ints.size() == 2) {
    const int64_t count = std::clamp<int64_t>(ints[1], 0, 256);
    return std::string(bytes, static_cast<size_t>(count) * sizeof(ZVPaletteEntry));
  }
  // The count is the fourth integer. strnlen stops at the NUL, so on "12 FPS" a count of 100
  // copies 6 bytes, 2 copies "12", and a negative count copies nothing.
  if (name == "TextOutA" && ints.size() == 4) {
    const int64_t count = std::max<int64_t>(ints[3], 0);
    return std::string(bytes, strnlen(bytes, static_cast<size_t>(count)));
  }
  return {};
}

// A queued value is used up before the fixed one is looked at; std::nullopt tells Enter to use the
// routine's default.
std::optional<int64_t> TakeScripted(State& s, const std::string& name) {
  auto q = s.queued.find(name);
  if (q != s.queued.end() && !q->second.empty()) {
    const int64_t v = q->second.front();
    q->second.pop_front();
    return v;
  }
  auto f = s.fixed.find(name);
  if (f != s.fixed.end()) return f->second;
  return std::nullopt;
}

}  // namespace

// index & 0xFF folds any index into 0..255; for index 3 this gives red 3, green 252, blue 111 and
// flags 0x83.
ZVPaletteEntry PaletteEntryFor(int index) {
  const int i = index & 0xFF;
  return ZVPaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                        static_cast<uint8_t>((37 * i) & 0xFF),
                        static_cast<uint8_t>(0x80 | (i & 0x7F))};
}

namespace detail {

// All bookkeeping happens under the lock. The hook runs after the lock is released, so it can call
// Log or Calls without deadlocking on the non-recursive mutex.
int64_t Enter(const char* name_c, std::vector<int64_t> ints, std::vector<const void*> ptrs) {
  State& s = S();
  Call call;
  call.name = name_c;
  const std::string& name = call.name;
  int64_t result = 0;
  std::function<void(const Call&)> hook;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the first pointer argument is read.
    if (!ptrs.empty()) {
      if (ptrs[0] == nullptr) {
        call.null_pointer = true;
      } else {
        call.data = PointedData(name, ints, ptrs[0]);
      }
    }
    const std::optional<int64_t> scripted = TakeScripted(s, name);
    if (name == "ZVGetDC") {
      // With no result set, ZVGetDC(1) returns kDefaultDC + 1, which is 0xDC01.
      result = scripted.value_or(kDefaultDC + (ints.empty() ? 0 : ints[0]));
    } else if (name == "CreateFontA") {
      // A scripted result leaves next_font alone, so the next unscripted call still gets the next
      // number.
      result = scripted ? *scripted : s.next_font++;
    } else if (name == "SelectObject" && ints.size() == 2) {
      auto it = s.selected.find(ints[0]);
      const int64_t previous = it == s.selected.end() ? kStockFont : it->second;
      result = scripted.value_or(previous);
      // The selection is recorded even when the result was scripted.
      s.selected[ints[0]] = ints[1];
    } else {
      result = scripted.value_or(0);
    }
    if (name == "ZVGetPaletteEntries" && ints.size() == 2 && !ptrs.empty() && ptrs[0]) {
      const int64_t first = ints[0], count = ints[1];
      // The entries are written only inside 0..256; for first 254 and count 4 the range ends at
      // 258, so the buffer is left as it was.
      if (first >= 0 && count >= 0 && first + count <= 256) {
        auto* entries = static_cast<ZVPaletteEntry*>(const_cast<void*>(ptrs[0]));
        for (int64_t i = 0; i < count; ++i)
          entries[i] = PaletteEntryFor(static_cast<int>(first + i));
      }
    }
    // ints is moved only now, because the steps above still read it.
    call.args = std::move(ints);
    s.log.push_back(call);
    // The hook is copied under the lock, so a SetHook made during the call cannot change which
    // hook runs.
    hook = s.hook;
  }
  if (hook) hook(call);
  return result;
}

}  // namespace detail

// The log is returned as a copy, so the caller can walk it after the lock is released.
std::vector<Call> Log() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().log;
}

std::vector<Call> Calls(const std::string& name) {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::vector<Call> out;
  for (const Call& c : S().log) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}

std::vector<std::string> Names() {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::vector<std::string> out;
  for (const Call& c : S().log) out.push_back(c.name);
  return out;
}

std::string ToString(const Call& call) {
  std::string out = call.name + "(";
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(call.args[i]);
  }
  out += ")";
  if (call.null_pointer) {
    out += " null";
  } else if (call.name == "ZVSetPaletteEntries") {
    out += " [" + std::to_string(call.data.size()) + " bytes]";
  } else if (IsString(call.name) || call.name == "TextOutA") {
    out += " \"";
    for (unsigned char c : call.data) {
      // Quote and backslash are escaped along with non-printable bytes, so every string stays on
      // one line and a quote cannot end it early.
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
    out += "\"";
  }
  return out;
}

std::vector<std::string> Lines() {
  std::vector<std::string> out;
  for (const Call& c : Log()) out.push_back(ToString(c));
  return out;
}

// Scripts, fixed results, selections and the hook are kept.
void Clear() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().log.clear();
}

void Reset() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.log.clear();
  s.queued.clear();
  s.fixed.clear();
  s.selected.clear();
  s.next_font = kFirstFont;
  s.hook = nullptr;
}

// New values go on the end of the queue, so two Script calls for one name are used in the order
// they were queued.
void Script(const std::string& name, std::vector<int64_t> results) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto& q = S().queued[name];
  q.insert(q.end(), results.begin(), results.end());
}

// A second call for the same name replaces the first value.
void SetResult(const std::string& name, int64_t result) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().fixed[name] = result;
}

void SetHook(std::function<void(const Call&)> hook) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().hook = std::move(hook);
}

}  // namespace rec
