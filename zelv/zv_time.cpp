// Time for programs of one's own: milliseconds since the library was loaded
// and a sleep that keeps the library's windows answering. Called by such
// programs, typically once per frame.
#include <chrono>

#include "pf_zelv.h"
#include "zelv_api.h"

namespace {

using Clock = std::chrono::steady_clock;
// Set as the library is loaded, before any routine can be called.
const Clock::time_point g_start = Clock::now();

}  // namespace

ZV_EXPORT uint32_t ZVGetTicks(void) {
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start);
  return static_cast<uint32_t>(elapsed.count());  // wraps after 49.7 days
}

ZV_EXPORT int32_t ZVDelay(int32_t ms) {
  if (ms < 0) return ZV_ERR_BAD_ARGUMENT;
  pf::RunEventsFor(ms);
  return ZV_OK;
}
