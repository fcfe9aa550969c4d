// blitshow run as a real process: headless, and under a real X server where
// a screenshot must show sprites over the tiled background, and Esc, the
// Close command and SIGTERM each end it with exit status 0 and its speed
// line on standard output.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/processes.h"
#include "../support/temp_files.h"

namespace {

using namespace std::chrono_literals;
using test_support::ReadText;
using test_support::WaitExit;

// Starts `argv`, with `env` ("NAME=value", or "NAME=" to remove) changed and
// standard output (and error) into the file `out` (`err`) when one is given.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            const std::string& out = "", const std::string& err = "") {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!out.empty() && !std::freopen(out.c_str(), "w", stdout)) _exit(126);
  if (!err.empty() && !std::freopen(err.c_str(), "w", stderr)) _exit(126);
  test_support::ApplyEnvironment(env);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

int RunTool(const std::vector<std::string>& argv) {
  return WaitExit(Spawn(argv), 20s);
}

bool Running(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

// The sheet's colours (test.pal is made from it), split by where the sheet
// uses them: the ball and the background block.
struct SheetColours {
  std::set<QRgb> ball, block, all;
};

SheetColours LoadSheetColours() {
  std::ifstream in(SHEET_BMP_PATH, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  SheetColours c;
  if (b.size() != 3126) return c;
  auto colour = [&](int i) { return qRgb(b[54 + 4 * i + 2], b[54 + 4 * i + 1], b[54 + 4 * i]); };
  for (int i = 0; i < 256; ++i) c.all.insert(colour(i));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const int p = b[1078 + y * 64 + x];
      if (x < 32 && p != 145) c.ball.insert(colour(p));
      if (x >= 32) c.block.insert(colour(p));
    }
  return c;
}

struct ShotCounts {
  int ball = 0, block = 0, black = 0, foreign = 0, outside_not_black = 0;
};

// Full screen on 1024 x 768: the 640 x 480 picture at factor 1, centred.
ShotCounts Analyse(const QImage& shot, const SheetColours& sheet) {
  ShotCounts n;
  const int left = (shot.width() - 640) / 2, top = (shot.height() - 480) / 2;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y) | 0xFF000000u;
      const bool inside = x >= left && x < left + 640 && y >= top && y < top + 480;
      if (!inside) {
        n.outside_not_black += p != qRgb(0, 0, 0);
        continue;
      }
      if (p == qRgb(0, 0, 0)) ++n.black;
      if (sheet.ball.count(p)) ++n.ball;
      if (sheet.block.count(p)) ++n.block;
      if (!sheet.all.count(p)) ++n.foreign;
    }
  return n;
}

std::string Blitshow() {
  return std::string(BIN_DIR) + "/blitshow";
}

std::string OutFile(const char* name) {
  return testing::TempDir() + name;
}

// Checks that `path` holds exactly the speed line and returns its frame count.
long long SpeedLine(const std::string& path) {
  static const std::regex line(R"((\d+) frames in (\d+\.\d+) s: (\d+\.\d) frames per second\n)");
  std::smatch m;
  const std::string all = ReadText(path);
  if (!std::regex_match(all, m, line)) {
    ADD_FAILURE() << "standard output: \"" << all << "\"";
    return -1;
  }
  const long long frames = std::stoll(m[1]);
  const double seconds = std::stod(m[2]), rate = std::stod(m[3]);
  // The rate is frames over seconds, before the seconds were rounded.
  if (seconds > 0.5) {
    EXPECT_NEAR(rate * seconds, frames, frames * 0.02 + 1) << all;
  }
  return frames;
}

// Headless when asked. A display named that answers not is no reason to
// run unseen: one line names it, its control characters shown as escapes,
// and the demo ends with 1.
TEST(BlitshowRun, HeadlessStartsAndEndsOnSigterm) {
  const std::string out = OutFile("blitshow_headless.txt");
  const std::string err = OutFile("blitshow_headless_err.txt");
  const pid_t pid = Spawn({Blitshow()}, {"QT_QPA_PLATFORM=offscreen", "ZELV_WINDOWED="}, out, err);
  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(Running(pid)) << "blitshow ended by itself";
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, 10s), 0);
  EXPECT_GT(SpeedLine(out), 0);
  // Qt may add its own notes (a runtime folder it made up, say).
  const std::string text = ReadText(err);
  EXPECT_EQ(text.find("cannot open display"), std::string::npos) << text;
}

TEST(BlitshowRun, NoServerThereSaysSoAndEnds) {
  const std::string out = OutFile("blitshow_noserver.txt");
  const std::string err = OutFile("blitshow_noserver_err.txt");
  const pid_t pid = Spawn(
      {Blitshow()},
      {"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "DISPLAY=\x1b[2J:4711", "ZELV_WINDOWED="}, out, err);
  EXPECT_EQ(WaitExit(pid, 20s), 1);
  EXPECT_EQ(ReadText(err), "blitshow: cannot open display \\x1b[2J:4711\n");
  EXPECT_EQ(ReadText(out), "");
}

class BlitshowX : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs an X server (run through tools/with-xvfb)";
  }
};

TEST_F(BlitshowX, ScreenshotShowsSpritesOverTilesAndEscEndsIt) {
  const SheetColours sheet = LoadSheetColours();
  ASSERT_FALSE(sheet.ball.empty());
  const std::string out = OutFile("blitshow_esc.txt");
  const pid_t pid = Spawn({Blitshow()}, {"QT_QPA_PLATFORM=xcb", "ZELV_WINDOWED="}, out);
  std::this_thread::sleep_for(1000ms);
  ASSERT_TRUE(Running(pid));

  // The clip window breathes: at some moments it shows almost no tile, at
  // others almost no cleared black, so take pictures until some showed each;
  // a stray colour in any one of them counts.
  const std::string png = testing::TempDir() + "blitshow_shot.png";
  ShotCounts best;
  QImage shot;
  for (int attempt = 0;
       attempt < 30 && (best.block <= 20000 || best.black <= 10000 || best.ball <= 20000);
       ++attempt) {
    ASSERT_EQ(RunTool({std::string(BIN_DIR) + "/xshot", png}), 0);
    ASSERT_TRUE(shot.load(QString::fromStdString(png)));
    const ShotCounts n = Analyse(shot, sheet);
    best.ball = std::max(best.ball, n.ball);
    best.block = std::max(best.block, n.block);
    best.black = std::max(best.black, n.black);
    best.foreign = std::max(best.foreign, n.foreign);
    best.outside_not_black = std::max(best.outside_not_black, n.outside_not_black);
    std::this_thread::sleep_for(70ms);
  }
  ASSERT_EQ(shot.width(), 1024);
  // 300 balls of up to 551 pixels, many overlapping: thousands of pixels.
  EXPECT_GT(best.ball, 20000);
  EXPECT_GT(best.block, 20000);
  EXPECT_GT(best.black, 10000);  // cleared outside the clip window
  EXPECT_EQ(best.foreign, 0);    // every colour comes from the palette file
  EXPECT_EQ(best.outside_not_black, 0);

  ASSERT_EQ(RunTool({"/usr/bin/xdotool", "key", "Escape"}), 0);
  EXPECT_EQ(WaitExit(pid, 10s), 0);
  EXPECT_GT(SpeedLine(out), 0);
}

TEST_F(BlitshowX, CloseCommandEndsIt) {
  const std::string out = OutFile("blitshow_close.txt");
  const pid_t pid = Spawn({Blitshow()}, {"QT_QPA_PLATFORM=xcb", "ZELV_WINDOWED=1"}, out);
  ASSERT_EQ(RunTool({XCLOSE, "-w", "10", "Zelvaneサンプル"}), 0);
  EXPECT_EQ(WaitExit(pid, 10s), 0);
  EXPECT_GE(SpeedLine(out), 0);  // the Close may come before the first frame
}

TEST_F(BlitshowX, SigtermEndsIt) {
  const SheetColours sheet = LoadSheetColours();
  const std::string out = OutFile("blitshow_sigterm.txt");
  const pid_t pid = Spawn({Blitshow()}, {"QT_QPA_PLATFORM=xcb", "ZELV_WINDOWED="}, out);
  // A frame on the screen, however slowly a busy machine starts the demo.
  const std::string png = testing::TempDir() + "blitshow_sigterm.png";
  bool shown = false;
  for (int attempt = 0; attempt < 100 && !shown && Running(pid); ++attempt) {
    QImage shot;
    shown = RunTool({std::string(BIN_DIR) + "/xshot", png}) == 0 &&
            shot.load(QString::fromStdString(png)) && Analyse(shot, sheet).ball > 0;
    if (!shown) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(shown) << "no frame within 10 s";
  ASSERT_TRUE(Running(pid));
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, 10s), 0);
  EXPECT_GT(SpeedLine(out), 0);
}

// --- Keys through the X server, and start-up without a good test.pal ------

// Where the demo's 640 x 480 picture lies in a full-screen screenshot, and
// the colour at a point of it.
struct Picture {
  QImage shot;
  int left = 0, top = 0;
  QRgb At(int x, int y) const { return shot.pixel(left + x, top + y) | 0xFF000000u; }
};

std::string TakeShot(const std::string& png, Picture* out) {
  if (RunTool({std::string(BIN_DIR) + "/xshot", png}) != 0) return "xshot failed";
  if (!out->shot.load(QString::fromStdString(png))) return "screenshot unreadable";
  out->left = (out->shot.width() - 640) / 2;
  out->top = (out->shot.height() - 480) / 2;
  return {};
}

// The rows below the text overlay (the read-out and help lines take the
// top 60).
constexpr int kBelowOverlay = 64;

// Pixels of the picture below the overlay for which `pred` holds.
template <typename Pred>
int Count(const Picture& p, Pred pred) {
  int n = 0;
  for (int y = kBelowOverlay; y < 480; ++y)
    for (int x = 0; x < 640; ++x) n += pred(x, y, p.At(x, y)) ? 1 : 0;
  return n;
}

// The demo started under the test's X server, screenshots taken until one
// satisfies a condition.
class DemoUnderX : public BlitshowX {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGCONT);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void Start(const std::string& program) {
    pid_ = Spawn({program}, {"QT_QPA_PLATFORM=xcb", "ZELV_WINDOWED="});
  }
  // Takes screenshots until `good` holds for one (true) or 20 s pass.
  template <typename Good>
  bool ShotUntil(Good good) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      if (!Running(pid_)) return false;
      const std::string error = TakeShot(png_, &picture_);
      if (!error.empty()) {
        ADD_FAILURE() << error;
        return false;
      }
      if (good(picture_)) return true;
    }
    return false;
  }
  void Key(const char* name) { ASSERT_EQ(RunTool({"/usr/bin/xdotool", "key", name}), 0); }
  int EndWithEsc() {
    Key("Escape");
    const int status = WaitExit(pid_, 10s);
    pid_ = -1;
    return status;
  }

  pid_t pid_ = -1;
  Picture picture_;
  // One file per process: the suites of this program run side by side.
  std::string png_ = testing::TempDir() + "blitshow_keys_" + std::to_string(getpid()) + ".png";
};

// Each of the five keys typed through the server reaches the real process:
// V steps the background through its three modes, Z doubles the sprites, X
// starts the palette animation, C gathers every sprite at the start point
// again, Esc ends it with status 0.
TEST_F(DemoUnderX, FiveKeysThroughTheServer) {
  const SheetColours sheet = LoadSheetColours();
  ASSERT_FALSE(sheet.ball.empty());
  std::ifstream in(SHEET_BMP_PATH, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(b.size(), 3126u);
  const QRgb entry4 = qRgb(b[54 + 18], b[54 + 17], b[54 + 16]);
  auto ball = [&](int, int, QRgb c) { return sheet.ball.count(c) > 0 && c != qRgb(0, 0, 0); };
  auto block = [&](int, int, QRgb c) { return sheet.block.count(c) > 0 && !sheet.ball.count(c); };
  auto black = [](int, int, QRgb c) { return c == qRgb(0, 0, 0); };

  Start(Blitshow());
  ASSERT_TRUE(ShotUntil([&](const Picture& p) { return Count(p, block) > 20000; })) << "no tiles";
  Key("v");  // the background in palette entry 4's colour
  ASSERT_TRUE(ShotUntil([&](const Picture& p) {
    return Count(p, [&](int, int, QRgb c) { return c == entry4; }) > 50000;
  })) << "V: no background of entry 4";
  Key("v");  // no background
  ASSERT_TRUE(ShotUntil([&](const Picture& p) { return Count(p, black) > 50000; }))
      << "V: the background stays";

  // Spread out since start-up: balls far from the start point.
  auto far_ball = [&](int x, int y, QRgb c) {
    const int dx = x - 320, dy = y - 240;
    return dx * dx + dy * dy > 200 * 200 && ball(x, y, c);
  };
  ASSERT_TRUE(ShotUntil([&](const Picture& p) { return Count(p, far_ball) > 2000; }));
  const int small = Count(picture_, ball);
  Key("z");
  ASSERT_TRUE(ShotUntil([&](const Picture& p) { return Count(p, ball) > small * 3 / 2; }))
      << "Z: sprites stay small (" << small << " ball pixels)";

  // C: the sprites start again from the start point and take 20 frames or
  // more to leave a circle of 200 pixels about it: a few milliseconds on a
  // quiet machine, far longer on a busy one. The demo is stopped for each
  // picture and let run for longer and longer, from well under one window
  // of 20 frames, until a picture shows every ball inside the circle.
  bool gathered = false;
  for (int run_us = 250; run_us <= 640000 && !gathered; run_us = run_us * 3 / 2) {
    kill(pid_, SIGSTOP);
    Key("c");
    kill(pid_, SIGCONT);
    std::this_thread::sleep_for(std::chrono::microseconds(run_us));
    kill(pid_, SIGSTOP);
    ASSERT_EQ(TakeShot(png_, &picture_), "");
    gathered = Count(picture_, far_ball) == 0 && Count(picture_, ball) > 1000;
    kill(pid_, SIGCONT);
  }
  EXPECT_TRUE(gathered) << "C: no picture shows the sprites gathered";

  ASSERT_EQ(Count(picture_, [&](int, int, QRgb c) { return !sheet.all.count(c); }), 0);
  Key("x");  // the palette drifts away from the sheet's colours
  ASSERT_TRUE(ShotUntil([&](const Picture& p) {
    return Count(p, [&](int, int, QRgb c) { return !sheet.all.count(c); }) > 10000;
  })) << "X: the palette stays";

  EXPECT_EQ(EndWithEsc(), 0);
}

// The library's own palette: 16 system colours, a 6 x 6 x 6 cube and 24
// greys.
std::set<QRgb> LibraryPalette() {
  std::set<QRgb> p = {
      qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  for (int i = 0; i < 216; ++i) p.insert(qRgb(51 * (i / 36), 51 * (i / 6 % 6), 51 * (i % 6)));
  for (int i = 0; i < 24; ++i) p.insert(qRgb(8 + 10 * i, 8 + 10 * i, 8 + 10 * i));
  return p;
}

// A copy of the demo and its libraries in a folder of the test's own, whose
// test.pal the test chooses.
class DemoCopy {
 public:
  DemoCopy() {
    char dir[] = "/tmp/blitshow-pal-XXXXXX";
    dir_ = mkdtemp(dir) ? dir : "";
    for (const char* file : {"blitshow", "libzelv.so", "libzgdi.so", "libzplatform.so"})
      std::filesystem::copy_file(std::string(BIN_DIR) + "/" + file, dir_ + "/" + file);
  }
  ~DemoCopy() { std::filesystem::remove_all(dir_); }
  std::string Program() const { return dir_ + "/blitshow"; }
  std::string Palette() const { return dir_ + "/test.pal"; }

 private:
  std::string dir_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Starts the copy with the test.pal that `make` leaves: the demo must draw
// in the library's own colours only, and Esc end it with status 0.
class BadPalette : public DemoUnderX {
 protected:
  void RunsOnTheLibrarysPalette(const std::function<void(const std::string&)>& make) {
    static const std::set<QRgb> library = LibraryPalette();
    DemoCopy copy;
    make(copy.Palette());
    Start(copy.Program());
    EXPECT_TRUE(ShotUntil([&](const Picture& p) {
      return Count(p, [](int, int, QRgb c) { return c != qRgb(0, 0, 0); }) > 20000 &&
             Count(p, [&](int, int, QRgb c) { return !library.count(c); }) == 0;
    })) << "no picture in the library's colours only";
    EXPECT_EQ(EndWithEsc(), 0);
  }
};

// test.pal missing, empty, cut short, or not a BMP at all.
TEST_F(BadPalette, MissingEmptyTruncatedOrNotABmp) {
  std::ifstream in(std::string(BIN_DIR) + "/test.pal", std::ios::binary);
  const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(good.size(), 1334u);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""}, {"truncated", good.substr(0, 600)}, {"not a BMP", std::string(1334, 'x')}};
  {
    SCOPED_TRACE("missing");
    RunsOnTheLibrarysPalette([](const std::string&) {});
  }
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    RunsOnTheLibrarysPalette([&](const std::string& path) { WriteFile(path, bytes); });
  }
}

// test.pal a FIFO that no one writes.
TEST_F(BadPalette, Fifo) {
  RunsOnTheLibrarysPalette(
      [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); });
}

// --- Scaled screens ---------------------------------------------------------

// The demo on a 1920 x 1080 screen that the desktop scales: by Xft.dpi 192
// (200 %, set through xrdb) or QT_SCALE_FACTOR 1.5, in a window and full
// screen. The picture must fill its window (each corner shows it), every
// frame pixel must be a whole block of the same colour (2 x 2 at 200 %; 1 or
// 2 pixels wide and high at 150 %, by the rule x * 640 / width), the window
// must lie on the screen, and full screen must show the picture 2x, centred
// on black.
class ScaledScreen : public BlitshowX {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!resources_.empty()) RunTool({"/usr/bin/xrdb", "-remove", resources_});
  }

  // Where the demo's window lies on the screen, in device pixels.
  // The demo's window as the X server places it, once it has `size`: a
  // window can be found by its name before the window manager and Qt's
  // scaling have given it its size (a busy machine shows it). The last
  // geometry seen if it never gets there.
  QRect WindowOnScreen(QSize size) {
    const std::string file = testing::TempDir() + "blitshow_geometry.txt";
    const auto end = std::chrono::steady_clock::now() + 20s;
    QRect seen;
    do {
      const pid_t pid = Spawn({"/usr/bin/xdotool", "search", "--sync", "--name", "Zelvaneサンプル",
                               "getwindowgeometry", "--shell"},
                              {}, file);
      if (WaitExit(pid, 20s) != 0) return {};
      const std::string text = ReadText(file);
      auto field = [&](const char* name) {
        std::smatch m;
        const std::regex re(std::string("(^|\n)") + name + "=(-?\\d+)");
        return std::regex_search(text, m, re) ? std::stoi(m[2]) : -1;
      };
      seen = QRect(field("X"), field("Y"), field("WIDTH"), field("HEIGHT"));
      if (seen.size() == size) break;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return seen;
  }

  struct Verdict {
    // Corners (a sixteenth of the picture's rectangle each) with more than
    // 5000 pixels of sheet colours not black.
    int corners_shown = 0;
    int broken_blocks = 0;  // pixels unlike the first pixel of their frame pixel's block
    int foreign = 0;        // colours not of the palette file
    int outside_not_black = 0;
  };

  // `picture`: where the 640 x 480 frame lies in the screenshot.
  static Verdict Judge(const QImage& shot, const QRect& picture, const SheetColours& sheet) {
    Verdict v;
    auto at = [&](int x, int y) { return shot.pixel(x, y) | 0xFF000000u; };
    int corner[4] = {};
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb p = at(x, y);
        if (!picture.contains(x, y)) {
          v.outside_not_black += p != qRgb(0, 0, 0);
          continue;
        }
        const int px = x - picture.left(), py = y - picture.top();
        if (!sheet.all.count(p)) ++v.foreign;
        const int column = px * 4 / picture.width(), row = py * 4 / picture.height();
        if (p != qRgb(0, 0, 0) && sheet.all.count(p) && (column == 0 || column == 3) &&
            (row == 0 || row == 3)) {
          ++corner[column / 3 + 2 * (row / 3)];
        }
        // The first device pixel of this frame pixel's block.
        const int sx = px * 640 / picture.width(), sy = py * 480 / picture.height();
        const int fx = (sx * picture.width() + 639) / 640, fy = (sy * picture.height() + 479) / 480;
        v.broken_blocks += p != at(picture.left() + fx, picture.top() + fy);
      }
    for (int n : corner) v.corners_shown += n > 5000;
    return v;
  }

  void Check(const char* what, const std::vector<std::string>& env, bool full_screen,
             const std::string& xft_dpi, QSize window_size) {
    SCOPED_TRACE(what);
    const SheetColours sheet = LoadSheetColours();
    ASSERT_FALSE(sheet.ball.empty());
    if (!xft_dpi.empty()) {
      resources_ = testing::TempDir() + "blitshow_xresources";
      std::ofstream(resources_) << "Xft.dpi: " << xft_dpi << "\n";
      ASSERT_EQ(RunTool({"/usr/bin/xrdb", "-merge", resources_}), 0);
    }
    std::vector<std::string> all = {
        "QT_QPA_PLATFORM=xcb",        "QT_SCALE_FACTOR=",
        "QT_SCREEN_SCALE_FACTORS=",   "QT_AUTO_SCREEN_SCALE_FACTOR=",
        "QT_ENABLE_HIGHDPI_SCALING=", std::string("ZELV_WINDOWED=") + (full_screen ? "" : "1")};
    all.insert(all.end(), env.begin(), env.end());
    pid_ = Spawn({Blitshow()}, all);
    QRect picture;
    if (full_screen) {
      picture = QRect(320, 60, 1280, 960);  // 2x: the largest whole factor of 1920 x 1080
    } else {
      picture = WindowOnScreen(window_size);
      EXPECT_EQ(picture.size(), window_size);
      EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(picture))
          << "off the screen: " << picture.x() << ", " << picture.y();
    }
    ASSERT_TRUE(picture.isValid());
    const std::string png = testing::TempDir() + "blitshow_scaled.png";
    Verdict best{0, -1, 0, 0};
    QImage shot;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end && best.corners_shown < 4 && Running(pid_)) {
      ASSERT_EQ(RunTool({std::string(BIN_DIR) + "/xshot", png}), 0);
      ASSERT_TRUE(shot.load(QString::fromStdString(png)));
      ASSERT_EQ(shot.size(), QSize(1920, 1080));
      const Verdict v = Judge(shot, picture, sheet);
      if (v.corners_shown >= best.corners_shown) best = v;
    }
    EXPECT_EQ(best.corners_shown, 4)
        << "the picture does not fill " << picture.width() << " x " << picture.height();
    EXPECT_EQ(best.broken_blocks, 0);
    EXPECT_EQ(best.foreign, 0);
    if (full_screen) {
      EXPECT_EQ(best.outside_not_black, 0);
    }
    if (HasFailure()) {
      shot.save(QString::fromStdString(testing::TempDir() + "blitshow_scaled_failed.png"));
    }
    kill(pid_, SIGTERM);
    EXPECT_EQ(WaitExit(pid_, 10s), 0);
    pid_ = -1;
    if (!resources_.empty()) {
      RunTool({"/usr/bin/xrdb", "-remove", resources_});
      resources_.clear();
    }
  }

  pid_t pid_ = -1;
  std::string resources_;
};

TEST_F(ScaledScreen, WindowAt200Percent) {
  Check("Xft.dpi 192, windowed", {}, false, "192", QSize(1280, 960));
}

TEST_F(ScaledScreen, FullScreenAt200Percent) {
  Check("Xft.dpi 192, full screen", {}, true, "192", {});
}

TEST_F(ScaledScreen, WindowAt150Percent) {
  Check("QT_SCALE_FACTOR 1.5, windowed", {"QT_SCALE_FACTOR=1.5"}, false, "", QSize(960, 720));
}

TEST_F(ScaledScreen, FullScreenAt150Percent) {
  Check("QT_SCALE_FACTOR 1.5, full screen", {"QT_SCALE_FACTOR=1.5"}, true, "", {});
}

}  // namespace
