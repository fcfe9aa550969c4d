// modelist run for real under tools/with-xvfb, as a person would: start it,
// look at the screen, press Close, and expect a clean exit.
// SPDX-License-Identifier: Zlib
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <optional>
#include <thread>

namespace {

const QString kTitle = QStringLiteral("DirectDraw 利用可能画面モード列挙");

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
};

// Runs a helper program and gives its standard output; nothing on failure.
std::optional<QString> Output(const QString& program, const QStringList& args,
                              int timeout_ms = 10000) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(timeout_ms)) {
    process.kill();
    process.waitForFinished();
    return std::nullopt;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Place and size of the window titled kTitle, from xdotool's shell lines.
Geometry FindWindow() {
  const QString text = Output("xdotool", {"search", "--sync", "--name", "^DirectDraw ",
                                          "getwindowgeometry", "--shell"})
                           .value_or(QString());
  Geometry g;
  auto value = [&](const char* key) {
    const auto match =
        QRegularExpression(QString("^%1=(\\d+)$").arg(key), QRegularExpression::MultilineOption)
            .match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  };
  g.x = value("X");
  g.y = value("Y");
  g.width = value("WIDTH");
  g.height = value("HEIGHT");
  return g;
}

bool IsWhite(QRgb pixel) {
  return (pixel & 0xFFFFFF) == 0xFFFFFF;
}
bool IsDark(QRgb pixel) {
  return qGray(pixel) < 96;
}

// The list box's inside (8, 8, 217 x 238 in the client area, less its
// frame) is painted: white, with dark text in the first line's band only.
bool ListPainted(const QImage& shot, const Geometry& g, int* dark_in_first_line,
                 int* not_white_below) {
  const int left = g.x + 8 + 3, right = g.x + 8 + 217 - 3;
  const int top = g.y + 8 + 3, bottom = g.y + 8 + 238 - 3;
  if (left < 0 || top < 0 || right > shot.width() || bottom > shot.height()) return false;
  *dark_in_first_line = 0;
  *not_white_below = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const QRgb pixel = shot.pixel(x, y);
      if (y < top + 14) {
        *dark_in_first_line += IsDark(pixel);
      } else if (y >= top + 24) {
        *not_white_below += !IsWhite(pixel);
      }
    }
  }
  return *dark_in_first_line > 0 && *not_white_below == 0;
}

TEST(ModelistRun, ShowsTheListAndEndsOnCloseWithStatusZero) {
  QProcess modelist;
  modelist.setProcessChannelMode(QProcess::ForwardedChannels);
  modelist.start(MODELIST_BIN, {});
  ASSERT_TRUE(modelist.waitForStarted(5000));

  const Geometry g = FindWindow();
  if (g.width < 0) {
    modelist.kill();
    modelist.waitForFinished();
  }
  ASSERT_EQ(g.width, 232) << "no window of modelist's";
  EXPECT_EQ(g.height, 257);

  // Painting follows the window's mapping: give it a moment.
  QImage shot;
  int dark = 0, not_white = 0;
  bool painted = false;
  for (int attempt = 0; attempt < 50 && !painted; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!Output(XSHOT_BIN, {SCREENSHOT})) continue;
    shot = QImage(SCREENSHOT);
    painted = !shot.isNull() && ListPainted(shot, g, &dark, &not_white);
  }
  EXPECT_TRUE(painted) << "dark pixels in the first line: " << dark
                       << ", non-white pixels below it: " << not_white << " (see " << SCREENSHOT
                       << ")";
  if (!shot.isNull()) {
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    // The form's own background around the list is not the bare screen.
    EXPECT_NE(shot.pixel(g.x + 3, g.y + 3) & 0xFFFFFF, shot.pixel(0, 0) & 0xFFFFFF);
  }

  ASSERT_TRUE(Output(XCLOSE_BIN, {"-w", "5", kTitle}));
  ASSERT_TRUE(modelist.waitForFinished(10000));
  EXPECT_EQ(modelist.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(modelist.exitCode(), 0);
}

}  // namespace
