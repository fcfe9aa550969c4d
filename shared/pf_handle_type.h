// The number by which the platform and the text layer name an object to
// their callers; 0 means "none". Every header that speaks of handles takes
// it from here (pf_handles.h says how they are made).
#pragma once

#include <cstdint>

namespace pf {

using Handle = std::intptr_t;

}  // namespace pf
