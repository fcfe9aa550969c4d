// Checks what a screenshot of the demo shows, for run_demo_test.sh:
//   blitshow_shot_colours SHEET.bmp SHOT.png
// Counts the pixels in the balls' greens and in the tiles' greys (colours
// taken from the sprite sheet, which test.pal is made from), prints both,
// and exits 0 when each covers at least 1000 pixels, 1 otherwise.
// SPDX-License-Identifier: Zlib
#include <QColor>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: blitshow_shot_colours SHEET.bmp SHOT.png\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), {}};
  QImage shot;
  if (b.size() != 3126 || !shot.load(argv[2])) {
    std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  // The sheet: 64 x 32, 8-bit, bottom-up; the ball on the left half, the
  // block on the right.
  std::set<QRgb> green, grey;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const int i = b[1078 + y * 64 + x];
      const int blue = b[54 + 4 * i], g = b[54 + 4 * i + 1], red = b[54 + 4 * i + 2];
      const QRgb c = qRgb(red, g, blue);
      if (x < 32 && g > red && g > blue) green.insert(c);
      if (x >= 32 && red == g && g == blue && red > 0) grey.insert(c);
    }
  int greens = 0, greys = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb c = shot.pixel(x, y) | 0xFF000000u;
      greens += green.count(c) ? 1 : 0;
      greys += grey.count(c) ? 1 : 0;
    }
  std::printf("balls' green: %d pixels, tiles' grey: %d pixels\n", greens, greys);
  return greens >= 1000 && greys >= 1000 ? 0 : 1;
}
