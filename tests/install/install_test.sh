#!/bin/sh
# The install rules: installed with DESTDIR, run from there and uninstalled
# again; then installed into WORK/prefix (left for the example tests), its
# layout, manual pages and menu entries checked and every program run from
# its link in bin/.
#   install_test.sh BUILD SOURCE WORK COMMAND_LINE_TEST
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
soname=$(objdump -p "$private/libzelv.so" | sed -n 's/^ *SONAME *//p')
[ "$soname" = "libzelv.so.1" ] || fail "libzelv.so's soname is '$soname'"
for f in zelv_api.h zelv_types.h zelv_routines.inc; do
  [ -f "$prefix/include/zelv/$f" ] || fail "include/zelv/$f is missing"
done
[ -f "$prefix/lib/pkgconfig/zelv.pc" ] || fail "zelv.pc is missing"
[ -f "$prefix/lib/cmake/Zelv/ZelvConfig.cmake" ] || fail "ZelvConfig.cmake is missing"

# Manual pages that format without a warning; valid menu entries.
for p in blitshow swatchgen modelist; do
  page=$prefix/share/man/man1/$p.1
  [ -f "$page" ] || fail "$page is missing"
  warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
for p in blitshow modelist; do
  entry=$prefix/share/applications/$p.desktop
  desktop-file-validate "$entry" || fail "$entry is not a valid menu entry"
  grep -q "^Exec=$p\$" "$entry" || fail "$entry does not start $p"
  grep -q "^Name\[ja\]=" "$entry" || fail "$entry has no Japanese name"
done

# Every command-line case and a headless run of each program, from bin/.
ZELV_TEST_BIN_DIR=$prefix/bin "$COMMAND_LINE_TEST" || fail "the programs from $prefix/bin"
echo PASS
