#!/bin/sh
# Runs one example program under the X server of tools/with-xvfb as a person
# would: waits for its window, takes a screenshot, presses Esc and expects
# it to end with status 0 within 20 seconds. KEYS (xdotool key names), when
# given, are pressed one at a time after the screenshot, before Esc.
#   run_example.sh PROGRAM TITLE SHOT.png XSHOT [KEYS]
# SPDX-License-Identifier: Zlib
set -u
PROGRAM=$1 TITLE=$2 SHOT=$3 XSHOT=$4 KEYS=${5:-}
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }
"$PROGRAM" &
pid=$!
timeout 20 xdotool search --sync --name "^$TITLE\$" >/dev/null || fail "no window titled $TITLE"
# Some frames, then the picture as the screen shows it.
sleep 1
"$XSHOT" "$SHOT" || fail "no screenshot"
for key in $KEYS; do
  xdotool keydown "$key" && sleep 0.3 && xdotool keyup "$key" || fail "xdotool could not press $key"
  sleep 0.3
done
xdotool key Escape || fail "xdotool could not press Esc"
tries=0
while kill -0 "$pid" 2>/dev/null; do
  tries=$((tries + 1))
  [ $tries -le 200 ] || fail "$TITLE still runs 20 s after Esc"
  sleep 0.1
done
wait "$pid"
status=$?
[ $status -eq 0 ] || { echo "FAIL: $TITLE ended with status $status"; exit 1; }
echo "$TITLE quit on Esc"
