// Waiting for a program that a test started (tests/command_line,
// tests/blitshow), with a limit, so that a hung program fails its test
// instead of holding the suite.
// SPDX-License-Identifier: Zlib
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace test_support {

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
