// The number by which the platform and the text layer name an object to
// their callers; 0 means "none". Every header that speaks of handles takes
// it from here (sh_handles.h says how they are made).
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

namespace sh {

using Handle = std::intptr_t;

}  // namespace sh
