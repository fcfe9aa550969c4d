// Switches from the environment (sh_env.h).
// SPDX-License-Identifier: Zlib
#include "sh_env.h"

#include <cstdlib>
#include <cstring>

namespace sh {

bool EnvOn(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace sh
