// A stand-in libzelv.so that answers ZVGetMemoryMode with its tag, so a test
// can tell which copy the binding loaded. It lacks every other routine.
// SPDX-License-Identifier: Zlib
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t ZVGetMemoryMode(void) {
  return LIBRARY_TAG;
}
