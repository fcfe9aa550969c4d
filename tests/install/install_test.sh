#!/bin/sh
# The install rules: installed with DESTDIR, run from there and uninstalled
# again; then installed into WORK/prefix (left for the example tests), its
# layout, manual pages and menu entries checked and every program run from
# its link in bin/.
#   install_test.sh BUILD SOURCE WORK COMMAND_LINE_TEST
# SPDX-License-Identifier: Zlib
set -u
BUILD=$1 SOURCE=$2 WORK=$3 COMMAND_LINE_TEST=$4
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$WORK" && mkdir -p "$WORK/run" || exit 1
cp "$SOURCE/blitshow/sheet.bmp" "$WORK/run/pic.bmp"

# DESTDIR and a prefix at install time; the relative links still work.
root=$WORK/root
DESTDIR=$root cmake --install "$BUILD" --prefix /usr >/dev/null || fail "install into DESTDIR"
(cd "$WORK/run" && "$root/usr/bin/swatchgen" pic.bmp) || fail "swatchgen from DESTDIR"
[ "$(wc -c < "$WORK/run/pic.pal")" -eq 1334 ] || fail "no palette file from DESTDIR's swatchgen"
DESTDIR=$root cmake -DMANIFEST="$BUILD/install_manifest.txt" -P "$SOURCE/cmake/uninstall.cmake" >/dev/null ||
  fail "uninstall"
left=$(find "$root" ! -type d)
[ -z "$left" ] || fail "uninstall left: $left"
[ ! -e "$root/usr/lib/zelvane" ] || fail "uninstall left the private folder"

prefix=$WORK/prefix
cmake --install "$BUILD" --prefix "$prefix" >/dev/null || fail "install into $prefix"
private=$prefix/lib/zelvane
for f in blitshow swatchgen modelist libzelv.so libzelv.so.1 libzplatform.so libzgdi.so test.pal \
  zelvane-fonts.conf; do
  [ -e "$private/$f" ] || fail "$private/$f is missing"
done
for p in blitshow swatchgen modelist; do
  [ "$(readlink "$prefix/bin/$p")" = "../lib/zelvane/$p" ] || fail "bin/$p is not a relative link"
done
[ -f "$prefix/lib/pkgconfig/zelv.pc" ] || fail "zelv.pc is missing"
[ -f "$prefix/lib/cmake/Zelv/ZelvConfig.cmake" ] || fail "ZelvConfig.cmake is missing"
# One version everywhere: zelv.pc's, the soname's major number, the header's
# macros and the CMake package's.
version=$(sed -n 's/^Version: //p' "$prefix/lib/pkgconfig/zelv.pc")
case $version in [0-9]*.[0-9]*.[0-9]*) ;; *) fail "zelv.pc's version is '$version'" ;; esac
soname=$(objdump -p "$private/libzelv.so" | sed -n 's/^ *SONAME *//p')
[ "$soname" = "libzelv.so.${version%%.*}" ] || fail "libzelv.so's soname is '$soname' ($version)"
header=$(for part in MAJOR MINOR PATCH; do
  sed -n "s/^#define ZV_VERSION_$part //p" "$prefix/include/zelv/zelv_version.h"
done | paste -sd.)
[ "$header" = "$version" ] || fail "zelv_version.h says '$header', zelv.pc '$version'"
grep -q "PACKAGE_VERSION \"$version\"" "$prefix/lib/cmake/Zelv/ZelvConfigVersion.cmake" ||
  fail "the CMake package's version is not $version"
# The public headers, and neither the routine list nor the test routines.
for f in zelv_api.h zelv_types.h zelv_version.h zgdi.h; do
  [ -f "$prefix/include/zelv/$f" ] || fail "include/zelv/$f is missing"
done
for f in zelv_routines.inc zelv_test.h; do
  [ ! -e "$prefix/include/zelv/$f" ] || fail "include/zelv/$f is installed"
done
! grep -q ZVTest "$prefix/include/zelv/zelv_api.h" || fail "zelv_api.h declares test routines"

# Manual pages that format without a warning, the library's as made in the
# build (tests/man checks that every routine has one); valid menu entries.
for p in blitshow swatchgen modelist; do
  page=$prefix/share/man/man1/$p.1
  [ -f "$page" ] || fail "$page is missing"
  warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
made=$(ls "$BUILD/man/man3" | grep -c '\.3$')
installed=$(ls "$prefix/share/man/man3" | grep -c '\.3$')
[ "$made" -gt 50 ] && [ "$installed" = "$made" ] ||
  fail "$installed of the $made section-3 pages are installed"
for page in "$prefix/share/man/man3/zelv.3" "$prefix/share/man/man3/ZVInit.3" \
  "$prefix/share/man/man3/TextOutA.3"; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -f "$page" ] && [ -z "$warnings" ] || fail "$page: missing or $warnings"
done
grep -q "Zelvane $version" "$prefix/share/man/man3/zelv.3" || fail "zelv(3) is not of $version"
for p in blitshow modelist; do
  entry=$prefix/share/applications/$p.desktop
  desktop-file-validate "$entry" || fail "$entry is not a valid menu entry"
  grep -q "^Exec=$p\$" "$entry" || fail "$entry does not start $p"
  grep -q "^Name\[ja\]=" "$entry" || fail "$entry has no Japanese name"
done

# The Python module beside the tree looks for the tree's library first
# (the example tests load it).
python=$prefix/lib/python3/dist-packages
[ -f "$python/zelv/_location.py" ] || fail "the Python module's _location.py is missing"
first=$(cd / && env -u ZELV_LIBRARY PYTHONPATH="$python" PYTHONDONTWRITEBYTECODE=1 python3 -c "
import zelv
from zelv import _library
assert zelv.__version__ == '$version', zelv.__version__
print(_library._candidates()[0][1])
") || fail "the Python module does not import"
[ "$first" -ef "$private/libzelv.so.1" ] || fail "the Python module looks for its library at $first"

# Every command-line case and a headless run of each program, from bin/.
ZELV_TEST_BIN_DIR=$prefix/bin "$COMMAND_LINE_TEST" || fail "the programs from $prefix/bin"
echo PASS
