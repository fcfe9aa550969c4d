// Saves a screenshot of the whole X screen as PNG: xshot OUT.png
// Used by tools/run-demo and by the tests that look at real windows.
// SPDX-License-Identifier: Zlib
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xshot OUT.png\n");
    return 2;
  }
  QApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || !screen->grabWindow(0).save(argv[1], "PNG")) {
    std::fprintf(stderr, "xshot: cannot save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
