// libzelv.so defines and exports every routine of its list. A routine that
// is declared but defined nowhere would let a program link and then stop at
// its first call, so the library is opened here as the binding opens it and
// every name of the list is looked up.
// SPDX-License-Identifier: Zlib
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(ExportsTest, EveryRoutineOfTheListIsDefinedAndExported) {
  // RTLD_NOW: a routine that calls something undefined fails here too.
  void* library = dlopen(ZELV_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const char* const names[] = {
#define ZV_ROUTINE(ret, name, params, args) #name,
#include "zelv_routines.inc"
#undef ZV_ROUTINE
  };
  EXPECT_GE(std::size(names), 40u);  // the list was read, not an empty stand-in
  for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
  dlclose(library);
}

}  // namespace
