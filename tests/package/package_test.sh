#!/bin/sh
# The Debian package: made with cpack, its dependencies checked, unpacked
# into a scratch root with dpkg-deb -x, and every program run from there.
#   package_test.sh BUILD WORK COMMAND_LINE_TEST
set -u
BUILD=$1 WORK=$2 COMMAND_LINE_TEST=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$WORK" && mkdir -p "$WORK" || exit 1
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack"; }
deb=$(ls "$WORK"/zelvane_*.deb) || fail "no zelvane_*.deb"

# From the shared libraries (dpkg-shlibdeps), and those named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for want in libqt6widgets6 libfontconfig1 libc6 qt6-qpa-plugins fonts-ipafont-gothic; do
  echo "$depends" | grep -q "$want" || fail "Depends lacks $want: $depends"
done
echo "$depends" | grep -q "zplatform\|zgdi\|zelv" && fail "Depends names our own libraries: $depends"

root=$WORK/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for f in usr/bin/blitshow usr/bin/swatchgen usr/bin/modelist usr/lib/zelvane/libzelv.so.1 \
  usr/lib/zelvane/test.pal usr/lib/zelvane/zelvane-fonts.conf usr/include/zelv/zelv_api.h usr/share/man/man1/swatchgen.1 \
  usr/share/applications/modelist.desktop usr/share/doc/zelvane/examples/sprites.c; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done
ZELV_TEST_BIN_DIR=$root/usr/bin "$COMMAND_LINE_TEST" || fail "the programs from the unpacked package"
echo PASS
