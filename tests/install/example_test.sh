#!/bin/sh
# The example program built against the installed tree that install_test.sh
# left in WORK/prefix, through pkg-config or through CMake, and run.
#   example_test.sh pkg-config|cmake SOURCE WORK [CFLAGS]
# CFLAGS: extra compiler flags, such as the sanitizers of the build.
# SPDX-License-Identifier: Zlib
set -u
HOW=$1 SOURCE=$2 WORK=$3 CFLAGS=${4:-}
fail() { echo "FAIL: $*"; exit 1; }
prefix=$WORK/prefix
out=$WORK/example-$HOW
rm -rf "$out" && mkdir -p "$out" || exit 1
case $HOW in
pkg-config)
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  flags=$(pkg-config --cflags --libs zelv) || fail "pkg-config does not know zelv"
  # shellcheck disable=SC2086
  cc -std=c11 -Wall -Wextra -Werror $CFLAGS "$SOURCE/examples/keyed_sprite.c" $flags \
    -o "$out/keyed_sprite" ||
    fail "cc with pkg-config's flags"
  ;;
cmake)
  cmake -S "$SOURCE/examples" -B "$out" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$CFLAGS" -DCMAKE_CXX_FLAGS="$CFLAGS" >"$out.log" 2>&1 ||
    { cat "$out.log"; fail "configure with find_package(Zelv)"; }
  cmake --build "$out" >>"$out.log" 2>&1 || { cat "$out.log"; fail "build"; }
  ;;
esac
# Headless: no display is needed, and none must be used.
env -u DISPLAY -u WAYLAND_DISPLAY "$out/keyed_sprite" || fail "keyed_sprite"
echo PASS
