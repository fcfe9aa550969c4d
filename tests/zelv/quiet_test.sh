#!/bin/sh
# A windowed C program on the library says nothing on stdout or stderr that
# it did not print itself: run under the X server of tools/with-xvfb with
# XDG_RUNTIME_DIR unset (Qt warns about it at start), it must leave both
# empty; with ZELV_DEBUG=1 the window system's warning comes through.
#   quiet_test.sh PROGRAM TITLE
# The program is asked to end by SIGTERM once its window shows, and must
# end with status 0.
# SPDX-License-Identifier: Zlib
set -u
PROGRAM=$1 TITLE=$2
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# run NAME [VAR=VALUE...]: runs the program into $dir/NAME.out and .err.
run() {
  name=$1
  shift
  env -u XDG_RUNTIME_DIR -u ZELV_DEBUG "$@" "$PROGRAM" >"$dir/$name.out" 2>"$dir/$name.err" &
  pid=$!
  if ! timeout 20 xdotool search --sync --name "^$TITLE\$" >/dev/null; then
    kill "$pid" 2>/dev/null
    fail "$name: no window titled $TITLE"
  fi
  # A few frames, then the request to end.
  sleep 0.5
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ $status -eq 0 ] || fail "$name: ended with status $status"
}

run quiet
[ -s "$dir/quiet.out" ] && fail "quiet: stdout: $(cat "$dir/quiet.out")"
[ -s "$dir/quiet.err" ] && fail "quiet: stderr: $(cat "$dir/quiet.err")"
echo "quiet: nothing on stdout or stderr"

run debug ZELV_DEBUG=1
grep -q XDG_RUNTIME_DIR "$dir/debug.err" ||
  fail "debug: the window system's warning did not come through: $(cat "$dir/debug.err")"
echo "debug: $(head -n 1 "$dir/debug.err")"
