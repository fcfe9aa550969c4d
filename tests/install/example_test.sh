#!/bin/sh
# The example programs built against the installed tree that install_test.sh
# left in WORK/prefix, through pkg-config or through CMake (and installed
# with CMake to a prefix of their own), then run from their folder:
# keyed_sprite headless; first (zelv(3)'s), sprites, palette, effects and
# bricks and picture under a virtual X server, each ended with Esc and its
# screenshot checked (picture also saves its own on S, which is checked too).
# With pkg-config, also the Python examples, on the module installed in the
# tree (which finds its library there), checked as the C ones are.
#   example_test.sh pkg-config|cmake SOURCE WORK XSHOT SHOT_CHECK [CFLAGS]
# CFLAGS: extra compiler flags, such as the sanitizers of the build.
# SPDX-License-Identifier: Zlib
set -u
HOW=$1 SOURCE=$2 WORK=$3 XSHOT=$4 SHOT_CHECK=$5 CFLAGS=${6:-}
fail() { echo "FAIL: $*"; exit 1; }
prefix=$WORK/prefix
examples=$prefix/share/doc/zelvane/examples
out=$WORK/example-$HOW
rm -rf "$out" && mkdir -p "$out" || exit 1
for f in first.c sprites.c palette.c effects.c keyed_sprite.c bricks.c picture.c ball.bmp \
  ball.png CMakeLists.txt first.py sprites.py bricks.py python.md; do
  [ -f "$examples/$f" ] || fail "$examples/$f is not installed"
done
case $HOW in
pkg-config)
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  flags=$(pkg-config --cflags --libs zelv) || fail "pkg-config does not know zelv"
  run=$out
  # keyed_sprite also draws with the GDI-like text routines of libzgdi.so.
  private=$(pkg-config --variable=privatedir zelv)
  gdi="-L$private -Wl,-rpath,$private -lzgdi"
  for p in first sprites palette effects keyed_sprite bricks picture; do
    # shellcheck disable=SC2086
    cc -std=c11 -Wall -Wextra -Werror $CFLAGS "$examples/$p.c" $flags -lm $gdi -o "$out/$p" ||
      fail "cc $p.c with pkg-config's flags"
  done
  cp "$examples/ball.bmp" "$examples/ball.png" "$out/" || exit 1
  ;;
cmake)
  # The installed project as a user would take it: copied, built, installed.
  cp -r "$examples" "$out/src" || exit 1
  cmake -S "$out/src" -B "$out/build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$out/installed" -DCMAKE_C_FLAGS="$CFLAGS" \
    -DCMAKE_CXX_FLAGS="$CFLAGS" >"$out.log" 2>&1 ||
    { cat "$out.log"; fail "configure with find_package(Zelv)"; }
  cmake --build "$out/build" >>"$out.log" 2>&1 || { cat "$out.log"; fail "build"; }
  cmake --install "$out/build" >>"$out.log" 2>&1 || { cat "$out.log"; fail "install"; }
  # Run where they were installed: the library is found by the run path
  # that the package gives, which installing keeps.
  run=$out/installed/share/zelv-examples
  ;;
esac
cd "$run" || fail "no folder $run"
# Headless: no display is needed, and none must be used.
env -u DISPLAY -u WAYLAND_DISPLAY ./keyed_sprite || fail "keyed_sprite"

xvfb=$SOURCE/tools/with-xvfb
"$xvfb" "$SOURCE/tests/install/run_example.sh" ./first First "$out/first.png" "$XSHOT" ||
  fail "first"
# A green window with a red square on its way across: at most 32 x 32 less
# the 16 x 16 hole, through which the green shows (less where it leaves).
"$SHOT_CHECK" "$out/first.png" 0,0,640,480 00FF00">=290000" FF0000">=256" FF0000"<=768" ||
  fail "first's picture"
"$SHOT_CHECK" "$out/first.png" 640,0,384,768 000000">=294912" || fail "around first's window"

# Each picture where the window shows it (top left, no window manager), and
# the rest of the screen black.
"$xvfb" "$SOURCE/tests/install/run_example.sh" ./sprites Sprites "$out/sprites.png" "$XSHOT" ||
  fail "sprites"
# Dark blue behind orange balls.
"$SHOT_CHECK" "$out/sprites.png" 0,0,640,480 003366">=100000" FF6600">=2000" || fail "sprites' picture"
"$SHOT_CHECK" "$out/sprites.png" 640,0,384,768 000000">=294912" || fail "around sprites' window"

"$xvfb" "$SOURCE/tests/install/run_example.sh" ./palette Palette "$out/palette.png" "$XSHOT" ||
  fail "palette"
# 320 x 240 scaled twice: a rainbow of the palette's many entries, never
# black, fills 640 x 480.
"$SHOT_CHECK" "$out/palette.png" 0,0,640,480 colours">=200" 000000"<=0" || fail "palette's picture"
"$SHOT_CHECK" "$out/palette.png" 640,0,384,768 000000">=294912" || fail "around palette's window"

"$xvfb" "$SOURCE/tests/install/run_example.sh" ./effects Effects "$out/effects.png" "$XSHOT" ||
  fail "effects"
# Green and navy stripes, white and yellow text, and the blends' own colours.
"$SHOT_CHECK" "$out/effects.png" 0,0,640,480 008000">=100000" 000080">=100000" FFFFFF">=300" \
  FFFF00">=50" colours">=20" || fail "effects' picture"

"$xvfb" "$SOURCE/tests/install/run_example.sh" ./bricks Bricks "$out/bricks.png" "$XSHOT" ||
  fail "bricks"
# 320 x 240 scaled twice: a navy field, a wall of five rows of ten bricks
# (red, orange, yellow, lime, aqua; 28 x 8 pixels inside each brick's
# joints, 896 on the screen; the paddle, playing by itself, knocks the
# lower ones out first), the white paddle and score, and a grey line,
# drawn with the shapes and text; in a resizable window, so at the size
# the library chose.
"$SHOT_CHECK" "$out/bricks.png" 0,0,640,480 000080">=200000" FF0000">=6000" FF9900">=6000" \
  FFFF00">=6000" 00FF00">=4000" 00FFFF">=2000" FFFFFF">=600" 808080">=1200" ||
  fail "bricks' picture"
"$SHOT_CHECK" "$out/bricks.png" 640,0,384,768 000000">=294912" || fail "around bricks' window"

"$xvfb" "$SOURCE/tests/install/run_example.sh" ./picture Picture "$out/picture.png" "$XSHOT" s ||
  fail "picture"
# 48 balls from the PNG through its own palette, keyed, on dark blue; the
# program's own screenshot (S) is the same 640 x 480 frame, in PNG and BMP.
"$SHOT_CHECK" "$out/picture.png" 0,0,640,480 003366">=100000" FF6600">=2000" ||
  fail "picture's picture"
for saved in screenshot.png screenshot.bmp; do
  "$SHOT_CHECK" "$run/$saved" 0,0,640,480 003366">=100000" FF6600">=2000" FF00FF"<=0" ||
    fail "picture's $saved"
done

[ "$HOW" = pkg-config ] || { echo PASS; exit 0; }
# The Python examples, run from the installed folder as a user would, each
# through a script for run_example.sh. A sanitizer build's library needs its
# runtime (and the C++ one) first in the Python process.
preload=""
case $CFLAGS in
*sanitize=address*)
  preload="LD_PRELOAD=$(cc -print-file-name=libasan.so):$(c++ -print-file-name=libstdc++.so.6) ASAN_OPTIONS=detect_leaks=0"
  ;;
esac
for p in first sprites bricks; do
  printf '#!/bin/sh\ncd "%s" && exec env -u ZELV_LIBRARY PYTHONPATH="%s" PYTHONDONTWRITEBYTECODE=1 %s python3 ./%s.py\n' \
    "$examples" "$prefix/lib/python3/dist-packages" "$preload" "$p" >"$out/$p-py" &&
    chmod +x "$out/$p-py" || exit 1
done
"$xvfb" "$SOURCE/tests/install/run_example.sh" "$out/first-py" First "$out/first-py.png" "$XSHOT" ||
  fail "first.py"
"$SHOT_CHECK" "$out/first-py.png" 0,0,640,480 00FF00">=290000" FF0000">=256" FF0000"<=768" ||
  fail "first.py's picture"
"$xvfb" "$SOURCE/tests/install/run_example.sh" "$out/sprites-py" Sprites "$out/sprites-py.png" \
  "$XSHOT" || fail "sprites.py"
"$SHOT_CHECK" "$out/sprites-py.png" 0,0,640,480 003366">=100000" FF6600">=2000" ||
  fail "sprites.py's picture"
"$xvfb" "$SOURCE/tests/install/run_example.sh" "$out/bricks-py" Bricks "$out/bricks-py.png" \
  "$XSHOT" || fail "bricks.py"
# As bricks.c's.
"$SHOT_CHECK" "$out/bricks-py.png" 0,0,640,480 000080">=200000" FF0000">=6000" FF9900">=6000" \
  FFFF00">=6000" 00FF00">=4000" 00FFFF">=2000" FFFFFF">=600" 808080">=1200" ||
  fail "bricks.py's picture"
echo PASS
