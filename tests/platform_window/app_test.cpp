// Whether a display exists: the offscreen platform, no display named, and a
// display named whose X server does not answer (Qt would abort on it).
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(Display, NoneWithoutAnAnsweringServer) {
  struct Case {
    const char* platform;
    const char* display;
    const char* wayland;
    bool expected;
  };
  const Case cases[] = {
      {"offscreen", ":0", nullptr, false},
      {"offscreen:configfile=/dev/null", nullptr, "wayland-0", false},
      // Only the offscreen plugin itself counts, not a name that starts alike.
      {"offscreenish", nullptr, "wayland-0", true},
      {nullptr, nullptr, nullptr, false},
      {nullptr, "", "", false},
      // Nothing listens on display 987 (nor on a name that is no display).
      {nullptr, ":987", nullptr, false},
      {"xcb", "not a display", nullptr, false},
      {"xcb", ":987", "wayland-0", false},
      // A Wayland session is taken at its word.
      {nullptr, nullptr, "wayland-0", true},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("QT_QPA_PLATFORM", c.platform);
    env.Set("DISPLAY", c.display);
    env.Set("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(pf::HasDisplay(), c.expected)
        << (c.platform ? c.platform : "-") << " " << (c.display ? c.display : "-") << " "
        << (c.wayland ? c.wayland : "-");
  }
}

}  // namespace
