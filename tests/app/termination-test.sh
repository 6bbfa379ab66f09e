#!/usr/bin/env bash
# The game ended by a termination signal, run on the offscreen platform from a copy of the run
# folder with the 59-byte first-run settings file:
#   1. the settings page up: one SIGTERM closes it the normal way (exit 0, the file saved);
#   2. an error box up before any window (a FIFO as Start.zcb): one SIGTERM closes the box and
#      the game ends, the FIFO left as it was;
#   3. two SIGTERMs at once: the second ends the game at once, by the signal, whatever the
#      first one was still doing (the farewell).
#
#   tests/app/termination-test.sh BUILD
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
game=
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [[ -s $work/game.log ]] && cat "$work/game.log" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen PULSE_SERVER=unix:$work/no-sound-server

prepare() {
  rm -rf "$work/game"
  cp -r "$build/run" "$work/game"
  rm -f "$work/game/Glimmet.ini"
  printf '\x64\0\0\0\x66\0\0\0\x60\0\0\0\x65\0\0\0\x61\0\0\0\x05\0\0\0\x03\0\0\0\x09\0\0\0\x01\0\0\0\0\0' \
    >"$work/game/Glimmet.ini"
  head -c 21 /dev/zero >>"$work/game/Glimmet.ini"
}
start() {
  "$work/game/glimmet" >"$work/game.log" 2>&1 &
  game=$!
  sleep 1.5
  kill -0 "$game" 2>/dev/null || fail "the game ended before the signal"
}
# Waits up to $1 seconds for the game to end; sets status.
ended_within() {
  local tenths=$(( $1 * 10 ))
  for _ in $(seq "$tenths"); do
    if ! kill -0 "$game" 2>/dev/null; then
      status=0
      wait "$game" || status=$?
      game=
      return 0
    fi
    sleep 0.1
  done
  return 1
}

echo "== the settings page, one SIGTERM"
prepare
touch -d '2000-01-01' "$work/game/Glimmet.ini"
start
kill -TERM "$game"
ended_within 10 || fail "still running 10 s after SIGTERM"
[[ $status -eq 0 ]] || fail "exit status $status after SIGTERM"
[[ $(stat -c %Y "$work/game/Glimmet.ini") -gt $(date -d '2001-01-01' +%s) ]] ||
  fail "the settings file was not saved"

echo "== an error box before the window, one SIGTERM"
prepare
rm "$work/game/Start.zcb"
mkfifo "$work/game/Start.zcb"
start
kill -TERM "$game"
ended_within 10 || fail "still running 10 s after SIGTERM with the error box up"
[[ -p $work/game/Start.zcb ]] || fail "the FIFO was replaced"

echo "== two SIGTERMs at once"
prepare
start
kill -TERM "$game"
sleep 0.2
kill -TERM "$game"
ended_within 1 || fail "still running 1 s after the second SIGTERM"
[[ $status -eq $(( 128 + 15 )) ]] || fail "exit status $status, not the signal's"
echo "all held"
