// Checks a screenshot of an example program, for example_test.sh:
//   example_shot_check SHOT.png X,Y,W,H CHECK...
// Within the rectangle, each CHECK must hold: RRGGBB>=N or RRGGBB<=N (at
// least or at most N pixels of that colour), or colours>=N (at least N
// distinct colours). Prints what
// it counted and exits 0 when every check holds, 1 when one fails.
#include <QColor>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

int main(int argc, char** argv) {
  QImage shot;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  if (argc < 4 || !shot.load(argv[1]) ||
      std::sscanf(argv[2], "%d,%d,%d,%d", &x0, &y0, &w, &h) != 4) {
    std::fprintf(stderr, "usage: example_shot_check SHOT.png X,Y,W,H CHECK...\n");
    return 2;
  }
  std::set<QRgb> distinct;
  for (int y = y0; y < y0 + h && y < shot.height(); ++y)
    for (int x = x0; x < x0 + w && x < shot.width(); ++x)
      distinct.insert(shot.pixel(x, y) | 0xFF000000u);
  bool good = true;
  for (int i = 3; i < argc; ++i) {
    const std::string check = argv[i];
    std::size_t at = check.find(">=");
    const bool at_most = at == std::string::npos;
    if (at_most) at = check.find("<=");
    if (at == std::string::npos) return 2;
    const std::string what = check.substr(0, at);
    const long wanted = std::strtol(check.c_str() + at + 2, nullptr, 10);
    long found = 0;
    if (what == "colours") {
      found = static_cast<long>(distinct.size());
    } else {
      const QRgb colour = 0xFF000000u | static_cast<QRgb>(std::strtoul(what.c_str(), nullptr, 16));
      for (int y = y0; y < y0 + h && y < shot.height(); ++y)
        for (int x = x0; x < x0 + w && x < shot.width(); ++x)
          found += (shot.pixel(x, y) | 0xFF000000u) == colour;
    }
    std::printf("%s: %ld (wanted %s %ld)\n", what.c_str(), found, at_most ? "at most" : "at least",
                wanted);
    if (at_most ? found > wanted : found < wanted) good = false;
  }
  return good ? 0 : 1;
}
