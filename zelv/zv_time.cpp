// Time for programs of one's own: milliseconds and nanoseconds since the
// library was loaded, a sleep that keeps the library's windows answering,
// and the frame rate that ZVUpdate keeps. Called by such programs,
// typically once per frame.
// SPDX-License-Identifier: Zlib
#include <time.h>

#include <cstdint>

#include "pf_zelv.h"
#include "zelv_api.h"
#include "zv_error.h"
#include "zv_state.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;
constexpr int32_t kMaxFrameRate = 1000;

// CLOCK_MONOTONIC, as the platform's waits count it (pf::RunEventsUntilNs).
int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kSecond + now.tv_nsec;
}

// Set as the library is loaded, before any routine can be called.
const int64_t g_start = NowNs();

// Frame k is due at anchor + k * 1 s / rate, computed anew for each frame
// from whole nanoseconds: 60 frames take one second exactly, where adding
// a rounded period would drift. The anchor moves on by one second every
// `rate` frames, so the product stays small.
struct Pacing {
  int64_t rate = 0;  // frames a second; 0 when ZVUpdate does not wait
  int64_t anchor = 0;
  int64_t next = 0;  // the index of the next frame from the anchor
  bool started = false;
};

Pacing g_pacing;

}  // namespace

namespace zv {

void PaceFrame() {
  Pacing& p = g_pacing;
  if (p.rate == 0) return;
  const int64_t now = NowNs();
  if (!p.started) {
    // The first paced frame shows at once and sets the beat.
    p.started = true;
    p.anchor = now;
    p.next = 1;
    return;
  }
  const int64_t due = p.anchor + p.next * kSecond / p.rate;
  if (now - due > kSecond / p.rate) {
    // More than a frame late (a stall, a slow frame, a debugger): the beat
    // starts again from now, rather than rushing the missed frames out.
    p.anchor = now;
    p.next = 1;
    return;
  }
  if (now < due) pf::RunEventsUntilNs(due);
  if (++p.next >= p.rate) {
    p.anchor += kSecond;
    p.next -= p.rate;
  }
}

}  // namespace zv

using zv::Fail;

ZV_EXPORT uint32_t ZVGetTicks(void) {
  return static_cast<uint32_t>((NowNs() - g_start) / 1'000'000);  // wraps after 49.7 days
}

ZV_EXPORT int64_t ZVGetTimeNs(void) {
  return NowNs() - g_start;
}

ZV_EXPORT int32_t ZVDelay(int32_t ms) {
  if (ms < 0) return ZV_ERR_BAD_ARGUMENT;
  pf::RunEventsFor(ms);
  return ZV_OK;
}

ZV_EXPORT int32_t ZVSetFrameRate(int32_t rate) {
  if (rate < 0 || rate > kMaxFrameRate) {
    return Fail(ZV_ERR_BAD_ARGUMENT, "the frame rate must be 0 (no waiting) to 1000 a second");
  }
  g_pacing = Pacing{};
  g_pacing.rate = rate;
  return ZV_OK;
}
