// Calls one routine through the binding and says whether libzelv.so was
// mapped before and after the call: probe [memory|end]. Run by binding_test.
// SPDX-License-Identifier: Zlib
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "zelv_binding.h"

namespace {

bool LibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/libzelv.so") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("before %d\n", LibraryMapped() ? 1 : 0);
  std::fflush(stdout);
  const bool end = argc > 1 && std::strcmp(argv[1], "end") == 0;
  const int32_t result = end ? Zelv::ZVEnd() : Zelv::ZVGetMemoryMode();
  std::printf("result %d\nafter %d\n", static_cast<int>(result), LibraryMapped() ? 1 : 0);
  return 0;
}
