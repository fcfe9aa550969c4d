// Switches from the environment, read by libzelv.so, the platform and the
// safe write (a forced plain path, no shared memory, no O_TMPFILE).
// SPDX-License-Identifier: Zlib
#pragma once

namespace sh {

// A switch from the environment (ZELV_NO_SHM, ZELV_PLAIN_PIXELS, ...): on
// when set to anything but nothing or "0".
bool EnvOn(const char* name);

}  // namespace sh
