// The three programs' command lines, run as processes: --help, --version,
// refused arguments, swatchgen's file arguments, blitshow --windowed. The
// programs are those of the build, or of the folder in ZELV_TEST_BIN_DIR
// (the install tests point it at an installed or unpacked bin folder).
// SPDX-License-Identifier: Zlib
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/processes.h"
#include "../support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ReadText;
using test_support::WaitExit;

std::string BinDir() {
  const char* dir = std::getenv("ZELV_TEST_BIN_DIR");
  return dir && *dir ? dir : BIN_DIR;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh working folder with the fixtures: good.bmp (8-bit), deep.bmp
// (24-bit), text.bmp (no BMP at all), sub/pic.bmp and -dash.bmp.
class Folder {
 public:
  Folder() {
    path_ = fs::temp_directory_path() /
            ("zelv-cmdline-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(path_);
    fs::create_directories(path_ / "sub");
    const std::string sheet = ReadText(SHEET_BMP_PATH);
    std::string deep = sheet;
    deep[28] = 24;
    WriteAll(path_ / "good.bmp", sheet);
    WriteAll(path_ / "sub/pic.bmp", sheet);
    WriteAll(path_ / "-dash.bmp", sheet);
    WriteAll(path_ / "deep.bmp", deep);
    WriteAll(path_ / "text.bmp", "not a picture\n");
  }
  ~Folder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

struct Outcome {
  int status = -1;  // exit status; -1 killed after the time limit, -2 by a signal
  std::string out, err;
};

// Starts BIN_DIR/program with `args` in `cwd`, headless unless `env`
// ("NAME=value", or "NAME=" to remove) says otherwise, standard input from
// `in` (default empty); returns its pid.
pid_t Start(const std::string& program, const std::vector<std::string>& args, const fs::path& cwd,
            const fs::path& out, const fs::path& err, const std::vector<std::string>& env = {},
            const fs::path& in = "/dev/null") {
  const std::string exe = BinDir() + "/" + program;
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(cwd.c_str()) != 0) _exit(126);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(o, 1);
  dup2(e, 2);
  const int input = open(in.c_str(), O_RDONLY);
  dup2(input, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("ZELV_WINDOWED");
  test_support::ApplyEnvironment(env);
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(exe.c_str(), argv.data());
  _exit(127);
}

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const fs::path& cwd) {
  const fs::path out = cwd / ".out", err = cwd / ".err";
  Outcome run;
  run.status = WaitExit(Start(program, args, cwd, out, err), 20s);
  run.out = ReadText(out);
  run.err = ReadText(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

struct Case {
  const char* program;
  std::vector<std::string> args;
  int status;
  std::string out;                   // exact standard output; "Usage: *" only its start
  std::string err;                   // exact standard error; "PROGRAM: *" one line with that start
  std::vector<const char*> written;  // palette files that must exist afterwards (1334 bytes)
  std::vector<const char*> absent;   // files that must not exist afterwards
};

const std::string kVersion = " " ZELV_VERSION "\n";

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const char* p : {"blitshow", "swatchgen", "modelist"}) {
    const std::string name = p;
    cases.push_back({p, {"--help"}, 0, "Usage: " + name + " *", "", {}, {}});
    cases.push_back({p, {"--version"}, 0, name + kVersion, "", {}, {}});
    cases.push_back({p, {"--bogus"}, 2, "", name + ": *", {}, {}});
    cases.push_back({p, {"-x"}, 2, "", name + ": *", {}, {}});
    // --help wins over what follows it, as in GNU programs.
    cases.push_back({p, {"--help", "--bogus"}, 0, "Usage: " + name + " *", "", {}, {}});
  }
  cases.push_back({"blitshow", {"extra"}, 2, "", "blitshow: *", {}, {}});
  cases.push_back({"modelist", {"extra"}, 2, "", "modelist: *", {}, {}});
  cases.push_back({"swatchgen", {"good.bmp", "--bogus"}, 2, "", "swatchgen: *", {}, {"good.pal"}});

  const std::string made = "パレットファイル ";
  const std::string done = " を作成しました。\n";
  cases.push_back({"swatchgen", {"good.bmp"}, 0, made + "good.pal" + done, "", {"good.pal"}, {}});
  cases.push_back({"swatchgen",
                   {"sub/pic.bmp"},
                   0,
                   made + "sub/pic.pal" + done,
                   "",
                   {"sub/pic.pal"},
                   {"pic.pal"}});
  cases.push_back(
      {"swatchgen", {"--", "-dash.bmp"}, 0, made + "-dash.pal" + done, "", {"-dash.pal"}, {}});
  cases.push_back({"swatchgen",
                   {"missing.bmp"},
                   1,
                   "",
                   "swatchgen: ファイル名 missing.bmp のファイルが存在しません\n",
                   {},
                   {"missing.pal"}});
  cases.push_back({"swatchgen",
                   {"text.bmp"},
                   1,
                   "",
                   "swatchgen: text.bmp: BMPヘッダではありません\n",
                   {},
                   {"text.pal"}});
  cases.push_back({"swatchgen",
                   {"deep.bmp"},
                   1,
                   "",
                   "swatchgen: deep.bmp: これは256色BMPファイルでは有りません\n",
                   {},
                   {"deep.pal"}});
  // A control character in a name reaches the terminal as an escape.
  cases.push_back({"swatchgen",
                   {"bell\a.bmp"},
                   1,
                   "",
                   "swatchgen: ファイル名 bell\\x07.bmp のファイルが存在しません\n",
                   {},
                   {}});
  // One failure among several: the others are still written, the status is 1.
  cases.push_back({"swatchgen",
                   {"good.bmp", "missing.bmp", "sub/pic.bmp"},
                   1,
                   made + "good.pal" + done + made + "sub/pic.pal" + done,
                   "swatchgen: ファイル名 missing.bmp のファイルが存在しません\n",
                   {"good.pal", "sub/pic.pal"},
                   {}});
  return cases;
}

void ExpectText(const std::string& actual, const std::string& expected, const char* what) {
  if (expected.size() > 1 && expected.substr(expected.size() - 2) == " *") {
    const std::string start = expected.substr(0, expected.size() - 2);
    EXPECT_EQ(actual.rfind(start, 0), 0u) << what << ": " << actual;
    if (std::string(what) == "stderr") {
      EXPECT_EQ(actual.find('\n'), actual.size() - 1) << what << " is not one line: " << actual;
    }
  } else {
    EXPECT_EQ(actual, expected) << what;
  }
}

TEST(CommandLine, EveryCase) {
  for (const Case& c : Cases()) {
    std::string shown = c.program;
    for (const std::string& a : c.args) shown += " " + a;
    SCOPED_TRACE(shown);
    Folder folder;
    const Outcome run = RunProgram(c.program, c.args, folder.path());
    EXPECT_EQ(run.status, c.status);
    ExpectText(run.out, c.out, "stdout");
    ExpectText(run.err, c.err, "stderr");
    for (const char* name : c.written) {
      EXPECT_EQ(ReadText(folder.path() / name).size(), 1334u) << name;
    }
    for (const char* name : c.absent) EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
  }
}

// A palette file written but not reported (standard output is full) is no
// success.
TEST(CommandLine, SwatchgenUnwritableReportFails) {
  Folder folder;
  const std::string command = "cd '" + folder.path().string() + "' && '" + BinDir() +
                              "/swatchgen' good.bmp >/dev/full 2>.err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(ReadText(folder.path() / ".err").rfind("swatchgen: standard output: ", 0), 0u);
}

// The window programs start headless (from an installed tree too, where
// they must find their libraries beside themselves) and end on SIGTERM;
// --windowed runs the demo as ZELV_WINDOWED=1 does.
TEST(CommandLine, WindowProgramsRunHeadless) {
  const std::vector<std::vector<std::string>> runs = {
      {"blitshow"}, {"blitshow", "--windowed"}, {"modelist"}};
  for (const std::vector<std::string>& run : runs) {
    SCOPED_TRACE(run.size() > 1 ? run[0] + " " + run[1] : run[0]);
    Folder folder;
    const std::vector<std::string> args(run.begin() + 1, run.end());
    const fs::path err = folder.path() / "e";
    const pid_t pid = Start(run[0], args, folder.path(), folder.path() / "o", err);
    std::this_thread::sleep_for(1500ms);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended by itself: " << ReadText(err);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, 10s), 0) << ReadText(err);
  }
}

// Where no display answers (none named, a Wayland socket gone, an X server
// gone) and the caller chose no platform, or the platform chosen does not
// load, the window programs say which displays or platform they tried in one
// line and end with 1, instead of running unseen or aborting; a Wayland name that is gone gives way
// to a DISPLAY that answers; the offscreen platform asked for keeps the headless run; swatchgen
// asks on the console. Run under tools/with-xvfb, whose DISPLAY answers.
TEST(NoDisplay, WindowProgramsSaySoSwatchgenAsksOnTheConsole) {
  const char* live = std::getenv("DISPLAY");
  if (!live || !*live) GTEST_SKIP() << "needs an X server (run through tools/with-xvfb)";
  const std::string live_x11 = std::string("DISPLAY=") + live;
  Folder folder;
  // XDG_RUNTIME_DIR without a socket in it: every Wayland name is stale.
  const std::string runtime = "XDG_RUNTIME_DIR=" + folder.path().string();
  const std::vector<std::string> no_platform = {"QT_QPA_PLATFORM=", runtime};
  struct Case {
    const char* what;
    std::vector<std::string> env;
    std::string line;  // blitshow's and modelist's, after "PROGRAM: "; empty: they run
  };
  const Case cases[] = {
      {"nothing named",
       {"DISPLAY=", "WAYLAND_DISPLAY="},
       "no display: DISPLAY and WAYLAND_DISPLAY are unset"},
      {"stale Wayland",
       {"DISPLAY=", "WAYLAND_DISPLAY=stale-wl-0"},
       "cannot connect to Wayland display stale-wl-0"},
      {"stale X11", {"DISPLAY=:4711", "WAYLAND_DISPLAY="}, "cannot open display :4711"},
      {"both stale",
       {"DISPLAY=:4711", "WAYLAND_DISPLAY=stale-wl-0"},
       "cannot connect to Wayland display stale-wl-0 nor open display :4711"},
      // Qt itself would abort: no platform plugin of that name.
      {"platform that does not load", {"QT_QPA_PLATFORM=junk"}, "cannot load platform junk"},
      {"none of the platforms listed loads",
       {"QT_QPA_PLATFORM=junk;xcbjunk:x=1"},
       "cannot load platform junk;xcbjunk:x=1"},
      {"stale Wayland, X11 there", {live_x11, "WAYLAND_DISPLAY=stale-wl-0"}, ""},
      {"offscreen asked", {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=offscreen"}, ""},
  };
  const fs::path answer = folder.path() / "answer";
  WriteAll(answer, (folder.path() / "good.bmp").string() + "\n");
  for (const Case& c : cases) {
    std::vector<std::string> env = no_platform;
    env.insert(env.end(), c.env.begin(), c.env.end());
    for (const char* program : {"blitshow", "modelist"}) {
      SCOPED_TRACE(std::string(program) + ", " + c.what);
      const fs::path out = folder.path() / "o", err = folder.path() / "e";
      const pid_t pid = Start(program, {}, folder.path(), out, err, env);
      if (!c.line.empty()) {
        EXPECT_EQ(WaitExit(pid, 20s), 1);
        EXPECT_EQ(ReadText(err), std::string(program) + ": " + c.line + "\n");
        EXPECT_EQ(ReadText(out), "");
        continue;
      }
      std::this_thread::sleep_for(1500ms);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended by itself: " << ReadText(err);
      if (env.back() != "QT_QPA_PLATFORM=offscreen") {
        // On the X server: its window is there to be closed.
        const char* title = std::string(program) == "blitshow"
                                ? "Zelvaneサンプル"
                                : "DirectDraw 利用可能画面モード列挙";
        const pid_t close = fork();
        if (close == 0) {
          execl(XCLOSE, XCLOSE, "-w", "10", title, static_cast<char*>(nullptr));
          _exit(127);
        }
        EXPECT_EQ(WaitExit(close, 20s), 0) << "no window on the X server";
      } else {
        kill(pid, SIGTERM);
      }
      EXPECT_EQ(WaitExit(pid, 10s), 0) << ReadText(err);
      EXPECT_EQ(ReadText(err).find("cannot"), std::string::npos) << ReadText(err);
    }
    SCOPED_TRACE(std::string("swatchgen, ") + c.what);
    fs::remove(folder.path() / "good.pal");
    const fs::path out = folder.path() / "o", err = folder.path() / "e";
    if (!c.line.empty()) {
      EXPECT_EQ(WaitExit(Start("swatchgen", {}, folder.path(), out, err, env, answer), 20s), 0)
          << ReadText(err);
      EXPECT_EQ(ReadText(folder.path() / "good.pal").size(), 1334u);
      EXPECT_NE(ReadText(out).find("を作成しました"), std::string::npos) << ReadText(out);
    }
  }
}

}  // namespace
