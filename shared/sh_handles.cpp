// Handle numbering for every registry of sh_handles.h. Built into the static
// zshared, of which libzplatform.so and libzgdi.so each keep a copy.
// SPDX-License-Identifier: Zlib
#include "sh_handles.h"

namespace sh {

HandleNumbering::HandleNumbering(HandleTag tag, Handle next_serial)
    : tag_(static_cast<Handle>(tag)), next_serial_(next_serial) {}

Handle HandleNumbering::Next(const std::function<bool(Handle)>& in_use) {
  for (Handle tries = kEndHandleSerial - kFirstHandleSerial; tries > 0; --tries) {
    const Handle handle = (next_serial_ << kHandleTagBits) | tag_;
    next_serial_ = next_serial_ + 1 < kEndHandleSerial ? next_serial_ + 1 : kFirstHandleSerial;
    if (!in_use(handle)) return handle;
  }
  return 0;
}

}  // namespace sh
