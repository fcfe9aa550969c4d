#!/bin/sh
# tools/run-demo on a machine without a display: it must say so, save a PNG
# screenshot in the current folder, print where, and end with status 0; the
# screenshot must show the demo (CHECK, given the PNG, says whether it does).
#   run_demo_test.sh RUN_DEMO BUILD "CHECK [ARG...]"
# SPDX-License-Identifier: Zlib
RUN_DEMO=$1
BUILD=$2
CHECK=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$RUN_DEMO" "$BUILD" 2>&1)
status=$?
echo "$out"
[ $status -eq 0 ] || { echo "FAIL: status $status"; exit 1; }
echo "$out" | grep -q "No display found" || { echo "FAIL: does not say there is no display"; exit 1; }
shot=$(echo "$out" | sed -n 's/^Screenshot saved: //p')
[ "$shot" = "$work/blitshow-screenshot.png" ] || { echo "FAIL: screenshot path '$shot'"; exit 1; }
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  { echo "FAIL: $shot is not a PNG"; exit 1; }
# shellcheck disable=SC2086
$CHECK "$shot" || { echo "FAIL: $shot does not show the balls and the tiles"; exit 1; }
echo PASS
