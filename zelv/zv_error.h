// The reason behind the last failure of a routine that can say more than its
// ZV_ERR_* code (ZVInit, ZVCreateWindow, ZVLoadBitmap, ZVDrawText, ...), for
// ZVGetError. Shared by the zelv/*.cpp files of those routines.
#pragma once

#include <cstdint>
#include <string>

namespace zv {

// Notes `why` as the last failure's reason and returns `code`.
int32_t Fail(int32_t code, const std::string& why);

}  // namespace zv
