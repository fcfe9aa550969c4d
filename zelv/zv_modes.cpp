// ZVEnumDisplayMode: fills a list box with the display modes, one line each.
// Called by the mode lister's load handler. It needs no ZVInit and keeps
// nothing, so ZVEnd has nothing of it to undo.
// SPDX-License-Identifier: Zlib
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pf_zelv.h"
#include "zelv_api.h"

namespace {

// "1024 x 768  24 bit  60 Hz"; a rate is shown to the hundredth only where
// it has one ("59.94 Hz"), and left out where the server does not know it.
std::string ModeLine(const pf::DisplayModeInfo& mode) {
  char line[96];
  int length = std::snprintf(line, sizeof line, "%d x %d  %d bit", static_cast<int>(mode.width),
                             static_cast<int>(mode.height), static_cast<int>(mode.depth));
  const long long hundredths = std::llround(mode.refresh_hz * 100.0);
  if (hundredths > 0 && length > 0 && static_cast<size_t>(length) < sizeof line) {
    char* rest = line + length;
    const size_t room = sizeof line - static_cast<size_t>(length);
    if (hundredths % 100 == 0) {
      std::snprintf(rest, room, "  %lld Hz", hundredths / 100);
    } else if (hundredths % 10 == 0) {
      std::snprintf(rest, room, "  %lld.%lld Hz", hundredths / 100, hundredths / 10 % 10);
    } else {
      std::snprintf(rest, room, "  %lld.%02lld Hz", hundredths / 100, hundredths % 100);
    }
  }
  return line;
}

}  // namespace

// Returns the number of lines added, or an error for a handle that is not a
// list box. A line the list box refuses midway ends the listing and keeps
// the lines added before it.
int32_t ZVEnumDisplayMode(intptr_t window, intptr_t listbox) {
  if (listbox == 0) return ZV_ERR_BAD_ARGUMENT;
  int32_t added = 0;
  for (const pf::DisplayModeInfo& mode : pf::ListDisplayModes(window)) {
    if (pf::AddListLine(listbox, ModeLine(mode).c_str()) < 0)
      return added == 0 ? ZV_ERR_BAD_ARGUMENT : added;
    ++added;
  }
  return added;
}
