#!/bin/sh
# The demo on Wayland, run under tools/with-weston: there its pictures go
# through Qt's backing store. A screenshot of the compositor must show the
# balls and the tiles (CHECK, given the PNG, says whether it does), and
# SIGTERM must end the demo with status 0 and its speed line.
#   wayland_demo_test.sh BLITSHOW "CHECK [ARG...]"
# SPDX-License-Identifier: Zlib
BLITSHOW=$1
CHECK=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
ZELV_WINDOWED=1 "$BLITSHOW" >out.txt 2>err.txt &
pid=$!
# Screenshots until one shows the demo, for up to 10 s.
shown=0
tries=0
while [ $tries -lt 40 ] && [ $shown -eq 0 ]; do
  tries=$((tries + 1))
  sleep 0.25
  rm -f wayland-screenshot*.png
  weston-screenshooter >/dev/null 2>&1 || continue
  for shot in wayland-screenshot*.png; do
    # shellcheck disable=SC2086
    [ -f "$shot" ] && $CHECK "$shot" >check.txt 2>&1 && shown=1
  done
done
kill -TERM $pid
wait $pid
status=$?
cat err.txt
[ $shown -eq 1 ] || { echo "FAIL: no screenshot shows the balls and the tiles"; cat check.txt; exit 1; }
[ $status -eq 0 ] || { echo "FAIL: status $status after SIGTERM"; exit 1; }
grep -Eq '^[0-9]+ frames in [0-9.]+ s: [0-9]+\.[0-9] frames per second$' out.txt ||
  { echo "FAIL: no speed line:"; cat out.txt; exit 1; }
cat out.txt
echo PASS
