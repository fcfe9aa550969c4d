// The calling thread's error detail, which ZVGetError reads: left by the
// routines that fail on a file or on the system's resources (zelv/*.cpp).
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <string>

namespace zv {

// Leaves `detail` for the calling thread and returns `code`, so that a
// failing routine can `return Fail(ZV_ERR_..., "...")`.
int32_t Fail(int32_t code, const std::string& detail);
// `detail` followed by the window system's last warning, where it gave one
// (the library keeps its messages off stderr): for failures of the window.
std::string WithToolkitWords(const std::string& detail);

// ZV_ERR_BAD_ARGUMENT for a palette index outside 0 to 255, with the
// detail every routine that takes an index leaves: the usual slip is a
// colour value such as 0xFFFFFF where an index belongs.
int32_t FailIndex(int32_t index);

}  // namespace zv
