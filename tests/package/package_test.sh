#!/bin/sh
# The Debian packages that tools/package-deb left in DEBS: their
# dependencies, the files of each, detached debug symbols; the programs run
# from libzelv1 and zelvane unpacked without the development package; then
# libzelv-dev unpacked beside them and a program built with its zelv.pc;
# the Python module of python3-zelv run on libzelv1's library.
#   package_test.sh DEBS WORK SOURCE COMMAND_LINE_TEST
# SPDX-License-Identifier: Zlib
set -u
DEBS=$1 WORK=$2 SOURCE=$3 COMMAND_LINE_TEST=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$WORK" && mkdir -p "$WORK" || exit 1
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH) || exit 1
lib=usr/lib/$arch private=usr/lib/$arch/zelvane
deb() { ls "$DEBS/$1"_*.deb 2>/dev/null | head -n 1; }
for p in libzelv1 libzelv-dev zelvane libzelv1-dbgsym zelvane-dbgsym python3-zelv; do
  [ -n "$(deb $p)" ] || fail "no $p package in $DEBS"
done
version=$(dpkg-deb -f "$(deb libzelv1)" Version)

# From the shared libraries (dpkg-shlibdeps), and those named by hand; our
# own private libraries are libzelv1's, never a dependency of their own.
check_depends() {
  depends=$(dpkg-deb -f "$(deb "$1")" Depends)
  shift
  for want; do
    echo "$depends" | grep -qF "$want" || fail "Depends lacks $want: $depends"
  done
  echo "$depends" | grep -q "zplatform\|zgdi" && fail "Depends names our private libraries: $depends"
}
check_depends libzelv1 libc6 libqt6widgets6 libfreetype6 libfontconfig1 libspng0 qt6-qpa-plugins \
  fonts-ipafont-gothic
check_depends zelvane "libzelv1 (= $version)" libc6 libstdc++6
check_depends libzelv-dev "libzelv1 (= $version)"
check_depends python3-zelv "libzelv1 (>= $version)" python3
[ "$(dpkg-deb -f "$(deb python3-zelv)" Architecture)" = all ] || fail "python3-zelv is not Architecture: all"

# Each file in its package, and nowhere else.
listing() { dpkg-deb -c "$(deb "$1")" | awk '{print $6}' | sed 's|^\./||'; }
has() {
  package=$1
  shift
  for f; do
    listing "$package" | grep -qx "$f" || fail "$package lacks /$f"
  done
}
has libzelv1 "$lib/libzelv.so.1" "$private/libzplatform.so" "$private/libzgdi.so" \
  "$private/zelvane-fonts.conf"
has zelvane usr/bin/blitshow usr/bin/swatchgen usr/bin/modelist "$private/blitshow" \
  "$private/test.pal" usr/share/man/man1/swatchgen.1.gz usr/share/applications/modelist.desktop
has libzelv-dev "$lib/libzelv.so" usr/include/zelv/zelv_api.h "$lib/pkgconfig/zelv.pc" \
  "$lib/cmake/Zelv/ZelvConfig.cmake" usr/share/doc/libzelv-dev/examples/sprites.c \
  usr/share/doc/libzelv-dev/examples/ball.bmp usr/share/doc/libzelv-dev/examples/ball.png \
  usr/share/doc/libzelv-dev/examples/picture.c usr/share/man/man3/zelv.3.gz \
  usr/share/man/man3/ZVBitBlt.3.gz usr/share/man/man3/ZVSaveSurface.3.gz
has python3-zelv usr/lib/python3/dist-packages/zelv/__init__.py \
  usr/lib/python3/dist-packages/zelv/_declarations.py
has libzelv-dev usr/share/doc/libzelv-dev/examples/sprites.py usr/share/doc/libzelv-dev/examples/python.md
listing python3-zelv | grep -q "_location.py" && fail "python3-zelv names a private library folder"
for p in libzelv1 libzelv-dev zelvane python3-zelv; do
  has $p "usr/share/doc/$p/copyright" "usr/share/doc/$p/changelog.gz"
done
for p in libzelv1 zelvane; do
  listing $p | grep -q "^$lib/libzelv.so$" && fail "$p holds the development link libzelv.so"
done

# Every binary stripped, and its symbols in a -dbgsym package under its
# build id.
root=$WORK/root
for p in libzelv1 zelvane libzelv1-dbgsym zelvane-dbgsym; do
  dpkg-deb -x "$(deb $p)" "$root" || fail "dpkg-deb -x $p"
done
binaries=0
for f in $(find "$root/usr/bin" "$root/$lib" -type f ! -path '*/debug/*'); do
  file -b "$f" | grep -q '^ELF' || continue
  binaries=$((binaries + 1))
  readelf -S "$f" | grep -q '\.debug_info' && fail "$f is not stripped"
  id=$(readelf -n "$f" | sed -n 's/^ *Build ID: *//p')
  [ -n "$id" ] || fail "$f has no build id"
  dbg=$root/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug
  [ -f "$dbg" ] || fail "no detached symbols for $f (build id $id)"
  readelf -S "$dbg" | grep -q '\.debug_info' || fail "$dbg holds no symbols"
done
[ "$binaries" -ge 6 ] || fail "only $binaries binaries in libzelv1 and zelvane"

# The programs from the unpacked packages: libzelv.so.1 is found by its
# soname on the library path (the system's, played by LD_LIBRARY_PATH).
LD_LIBRARY_PATH=$root/$lib ZELV_TEST_BIN_DIR=$root/usr/bin "$COMMAND_LINE_TEST" ||
  fail "the programs from the unpacked packages"

# A program of one's own, built with the development package's zelv.pc.
dpkg-deb -x "$(deb libzelv-dev)" "$root" || fail "dpkg-deb -x libzelv-dev"
[ "$(readlink "$root/$lib/libzelv.so")" = libzelv.so.1 ] || fail "libzelv.so is not a link to libzelv.so.1"
flags=$(PKG_CONFIG_LIBDIR=$root/$lib/pkgconfig pkg-config --cflags --libs zelv) ||
  fail "pkg-config does not know zelv"
case $flags in *rpath*) fail "zelv.pc adds a run path: $flags" ;; esac
# The example also draws with the GDI-like text routines, linked apart from
# the private folder as their pages say.
private=$(PKG_CONFIG_LIBDIR=$root/$lib/pkgconfig pkg-config --variable=privatedir zelv)
[ -f "$private/libzgdi.so" ] || fail "zelv.pc's privatedir $private holds no libzgdi.so"
# shellcheck disable=SC2086
cc -std=c11 -Wall -Wextra -Werror "$SOURCE/examples/keyed_sprite.c" $flags \
  -L"$private" -Wl,-rpath,"$private" -lzgdi -o "$WORK/keyed_sprite" ||
  fail "cc with zelv.pc's flags"
env -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$root/$lib" "$WORK/keyed_sprite" ||
  fail "keyed_sprite"

# The Python module finds libzelv.so.1 by its soname, as installed.
dpkg-deb -x "$(deb python3-zelv)" "$root" || fail "dpkg-deb -x python3-zelv"
env -u ZELV_LIBRARY -u DISPLAY -u WAYLAND_DISPLAY LD_LIBRARY_PATH="$root/$lib" \
  PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 python3 -c "
import zelv
assert zelv.__version__ == '$version', zelv.__version__
with zelv.Window.headless() as window:
    sprite = window.create_surface(8, 8)
    sprite.fill(9)
    window.screen.blit(sprite, 0, 0)
    assert window.screen.pixels[7, 7] == 9
" || fail "the Python module on the unpacked libzelv1"
echo PASS
