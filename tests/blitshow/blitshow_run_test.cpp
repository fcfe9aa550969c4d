// blitshow run as a real process: headless, and under a real X server where
// a screenshot must show sprites over the tiled background, and Esc, the
// Close command and SIGTERM each end it with exit status 0 and its speed
// line on standard output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Starts `argv`, with `env` ("NAME=value", or "NAME=" to remove) changed and
// standard output into the file `out` when one is given.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
            const std::string& out = "") {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!out.empty() && !std::freopen(out.c_str(), "w", stdout)) _exit(126);
  for (const std::string& e : env) {
    const auto eq = e.find('=');
    const std::string name = e.substr(0, eq), value = e.substr(eq + 1);
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// The exit status, or -1 if it has not ended within `timeout` (then it is
// killed), or -2 when it ended by a signal.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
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
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  static const std::regex line(R"((\d+) frames in (\d+\.\d+) s: (\d+\.\d) frames per second\n)");
  std::smatch m;
  const std::string all = text.str();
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

TEST(BlitshowRun, HeadlessStartsAndEndsOnSigterm) {
  const std::string out = OutFile("blitshow_headless.txt");
  const pid_t pid = Spawn({Blitshow()}, {"QT_QPA_PLATFORM=offscreen", "ZELV_WINDOWED="}, out);
  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(Running(pid)) << "blitshow ended by itself";
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, 10s), 0);
  EXPECT_GT(SpeedLine(out), 0);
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

  // The clip window breathes: at some moments it shows almost no tile, so
  // take a few pictures until one shows the background.
  const std::string png = testing::TempDir() + "blitshow_shot.png";
  ShotCounts best;
  QImage shot;
  for (int attempt = 0; attempt < 30 && best.block < 20000; ++attempt) {
    ASSERT_EQ(RunTool({std::string(BIN_DIR) + "/xshot", png}), 0);
    ASSERT_TRUE(shot.load(QString::fromStdString(png)));
    const ShotCounts n = Analyse(shot, sheet);
    if (n.block > best.block) best = n;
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
  const std::string out = OutFile("blitshow_sigterm.txt");
  const pid_t pid = Spawn({Blitshow()}, {"QT_QPA_PLATFORM=xcb", "ZELV_WINDOWED="}, out);
  std::this_thread::sleep_for(700ms);
  ASSERT_TRUE(Running(pid));
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, 10s), 0);
  EXPECT_GT(SpeedLine(out), 0);
}

}  // namespace
