// Starting and waiting for a program that a test runs (tests/platform,
// tests/blitshow): its environment from NAME=VALUE lines, and a wait with a
// limit, so that a hung program fails its test instead of holding the suite.
// SPDX-License-Identifier: Zlib
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Sets each NAME=VALUE in this process (a child's, after fork); an empty
// VALUE removes NAME, so that a case can run without a variable.
inline void ApplyEnvironment(const std::vector<std::string>& env) {
  for (const std::string& e : env) {
    const auto eq = e.find('=');
    const std::string name = e.substr(0, eq), value = e.substr(eq + 1);
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
}

// The exit status, or -1 if it has not ended within `limit` (then it is
// killed), or -2 when it ended by a signal.
inline int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

}  // namespace test_support
