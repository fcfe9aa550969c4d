// Whether a display exists: the offscreen platform, no display named, and a
// display named whose X server or Wayland compositor does not answer (Qt
// would abort on it).
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "pf_window.h"

namespace {

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A folder standing for XDG_RUNTIME_DIR with a listening socket named
// "wayland-live", as a compositor keeps one.
class RuntimeDir {
 public:
  RuntimeDir() {
    char dir[] = "/tmp/zelv-runtime-XXXXXX";
    path_ = mkdtemp(dir) ? dir : "";
    const std::string socket_path = path_ + "/wayland-live";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    listening_ = fd_ >= 0 &&
                 bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 8) == 0;
  }
  ~RuntimeDir() {
    if (fd_ >= 0) close(fd_);
    std::filesystem::remove_all(path_);
  }
  const std::string& path() const { return path_; }
  bool listening() const { return listening_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool listening_ = false;
};

TEST(Display, NoneWithoutAnAnsweringServer) {
  RuntimeDir runtime;
  ASSERT_TRUE(runtime.listening());
  const std::string live_path = runtime.path() + "/wayland-live";
  struct Case {
    const char* platform;
    const char* display;
    const char* wayland;
    bool expected;
  };
  const Case cases[] = {
      {"offscreen", ":0", nullptr, false},
      {"offscreen:configfile=/dev/null", nullptr, "wayland-0", false},
      // Only the offscreen plugin itself counts, not a name that starts
      // alike; another platform that loads is taken at its word (in any
      // letter case, with options, or first in a list that loads), one that
      // does not is no display (Qt would abort in it).
      {"offscreenish", nullptr, "wayland-stale", false},
      {"minimal", nullptr, "wayland-stale", true},
      {"MINIMAL:enable_fonts", nullptr, nullptr, true},
      {"junk;minimal", nullptr, nullptr, true},
      {"junk", ":0", "wayland-0", false},
      {"xcbjunk", ":987", nullptr, false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, "", "", false},
      // Nothing listens on display 987 (nor on a name that is no display).
      {nullptr, ":987", nullptr, false},
      {"xcb", "not a display", nullptr, false},
      {"xcb", ":987", "wayland-0", false},
      // A compositor listens at this name, or this path.
      {nullptr, nullptr, "wayland-live", true},
      {nullptr, nullptr, live_path.c_str(), true},
      {"wayland", nullptr, "wayland-live", true},
      // Its socket is gone: no display, whatever X11 display is named
      // beside it, if that answers not either.
      {nullptr, nullptr, "wayland-stale", false},
      {nullptr, ":987", "wayland-stale", false},
      {"wayland", nullptr, "wayland-stale", false},
      {"wayland", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("XDG_RUNTIME_DIR", runtime.path().c_str());
    env.Set("QT_QPA_PLATFORM", c.platform);
    env.Set("DISPLAY", c.display);
    env.Set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(pf::HasDisplay(), c.expected)
        << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
}

}  // namespace
