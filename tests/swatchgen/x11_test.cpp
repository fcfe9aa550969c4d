// A whole run of swatchgen on a real X server, answered as a person would:
// xdotool finds the input box by its title, types a name and presses Enter,
// then closes the message box with Enter.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "run_helpers.h"

namespace {

using namespace swatchgen_test;

// Runs `script` with sh in the background; returns its process id.
pid_t Spawn(const std::string& script) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

TEST(SwatchgenX11, AnswersTheDialogsOnScreen) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tools/with-xvfb";
  TempDir dir;
  WriteFile(dir.path() / "a.bmp", MakeBmp({}));
  BmpSpec other;
  other.info_size = 124;
  WriteFile(dir.path() / "typed.bmp", MakeBmp(other));

  // The typed name replaces the proposed "a.bmp", which the box shows selected.
  // A window takes the focus only once it is viewable: a window that has its
  // name but is not yet mapped refuses it (BadMatch), so the search waits for
  // a visible one and the focus is asked again while the map is on its way.
  const pid_t driver = Spawn(
      "focus() { for i in 1 2 3 4 5 6 7 8 9 10; do "
      "xdotool windowfocus --sync \"$1\" 2>/dev/null && return 0; sleep 0.2; done; "
      "return 1; }; "
      "w=$(timeout 20 xdotool search --sync --onlyvisible --name '^ファイル名$' | head -1) && "
      "focus \"$w\" && xdotool type --delay 20 typed.bmp && xdotool key Return && "
      "m=$(timeout 20 xdotool search --sync --onlyvisible --name '^パレットファイル作成$' | "
      "head -1) && focus \"$m\" && xdotool key Return");
  RunOptions options;
  options.hide_display = false;
  options.c_locale = false;
  const RunResult r = RunSwatchgen(dir.path(), "", options);
  int driver_status = 0;
  waitpid(driver, &driver_status, 0);

  EXPECT_TRUE(WIFEXITED(driver_status) && WEXITSTATUS(driver_status) == 0);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");  // the report was on screen
  EXPECT_EQ(ReadFile(dir.path() / "typed.pal"), ExpectedPaletteFile(MakeBmp(other)));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.pal"));
}

// One SIGTERM or SIGINT while the input box waits ends the run: the box
// closes, no message box opens after it, and the exit status is 1.
TEST(SwatchgenX11, OneSignalEndsTheRunInItsDialogs) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tools/with-xvfb";
  for (const char* sig : {"TERM", "INT"}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    WriteFile(dir.path() / "a.bmp", MakeBmp({}));
    const pid_t driver = Spawn(
        "w=$(timeout 20 xdotool search --sync --name '^ファイル名$' | head -1) && "
        "kill -" +
        std::string(sig) + " $(xdotool getwindowpid \"$w\")");
    RunOptions options;
    options.hide_display = false;
    options.c_locale = false;
    options.kill_after_seconds = 20;  // a message box left open ends in SIGALRM
    const RunResult r = RunSwatchgen(dir.path(), "", options);
    int driver_status = 0;
    waitpid(driver, &driver_status, 0);
    EXPECT_TRUE(WIFEXITED(driver_status) && WEXITSTATUS(driver_status) == 0);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.bmp"});
  }
}

}  // namespace
