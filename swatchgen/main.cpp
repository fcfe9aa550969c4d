// swatchgen, the palette file maker: the whole program is Module1::Main.
#include <clocale>

#include "module1.h"

int main() {
  // Failure descriptions in the user's own language.
  std::setlocale(LC_ALL, "");
  return Module1::Main();
}
