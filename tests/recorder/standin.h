// Turns one line of a routine list into an exported stand-in that logs the
// call in librecorder.so. Included by standin_zelv.cpp and standin_zgdi.cpp.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "recorder.h"

namespace rec::detail {

template <class Ret>
struct Entry {
  const char* name;

  template <class... Args>
  Ret operator()(Args... args) const {
    std::vector<int64_t> ints;
    std::vector<const void*> ptrs;
    (Split(args, ints, ptrs), ...);
    const int64_t result = Enter(name, std::move(ints), std::move(ptrs));
    if constexpr (std::is_pointer_v<Ret>) {
      (void)result;
      return nullptr;
    } else {
      return static_cast<Ret>(result);
    }
  }

  template <class T>
  static void Split(T arg, std::vector<int64_t>& ints, std::vector<const void*>& ptrs) {
    if constexpr (std::is_pointer_v<T>) {
      ptrs.push_back(arg);
    } else {
      ints.push_back(static_cast<int64_t>(arg));
    }
  }
};

}  // namespace rec::detail

#define STANDIN_ROUTINE(ret, name, params, args)                     \
  extern "C" __attribute__((visibility("default"))) ret name params; \
  ret name params {                                                  \
    return rec::detail::Entry<ret>{#name} args;                      \
  }
