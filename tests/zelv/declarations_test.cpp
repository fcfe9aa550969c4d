// The installed headers' hand-written declarations against the routine
// lists that make the binding and the recording stand-ins: every routine of
// a list is declared, with the list's type. Checked as it compiles; a
// routine that drifts, or is missing from the header, stops the build here.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "zelv_api.h"
#include "zgdi.h"

#define ZV_ROUTINE(ret, name, params, args)                   \
  static_assert(std::is_same_v<decltype(::name), ret params>, \
                #name " is declared otherwise than in its routine list");
#define ZGDI_ROUTINE ZV_ROUTINE
#include "zelv_routines.inc"
#include "zgdi_routines.inc"
#undef ZGDI_ROUTINE
#undef ZV_ROUTINE

namespace {

// The one version of the build (project() in the top CMakeLists.txt) reaches
// the header's macros and the running library alike.
TEST(DeclarationsTest, TheHeaderAndTheLibraryCarryTheProjectsVersion) {
  const std::string header = std::to_string(ZV_VERSION_MAJOR) + "." +
                             std::to_string(ZV_VERSION_MINOR) + "." +
                             std::to_string(ZV_VERSION_PATCH);
  EXPECT_EQ(header, ZELV_PROJECT_VERSION);
  const int32_t running = ZVGetVersion();
  const std::string library = std::to_string(running / 1000000) + "." +
                              std::to_string(running / 1000 % 1000) + "." +
                              std::to_string(running % 1000);
  EXPECT_EQ(library, ZELV_PROJECT_VERSION);
  EXPECT_EQ(ZV_VERSION_NUMBER(1, 2, 3), 1002003);
}

}  // namespace
