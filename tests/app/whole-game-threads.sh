#!/usr/bin/env bash
# A whole game with music, played by keys in a real window (an Xvfb of its own) to a sound server
# of its own (PulseAudio on a null sink), twice: with the tunes' renderings (the game's PCM
# output module) and without them (the synthesizer module). Meant for the ThreadSanitizer build,
# where a race or a lock-order problem in the game's threads (font set-up, picture read-ahead, the
# sound outputs' feeding threads) ends the game with status 66 and its report: each run must end
# with status 0 and no report.
#
#   tests/app/whole-game-threads.sh BUILD
#
# Exit 0 when both runs are clean, 1 on a failure, 77 when Xvfb, xdotool or pulseaudio is missing.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=../../tools/own-xvfb.sh
source "$(dirname "$0")/../../tools/own-xvfb.sh"
for tool in Xvfb xdotool pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (tools/deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d /tmp/glimmet-threads.XXXXXX)
game=
xvfb=
pulse=
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null || true
  [[ -n $pulse ]] && kill "$pulse" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [[ -s $work/game.log ]] && cat "$work/game.log" >&2; exit 1; }

own_xvfb 230 250 "$work/xvfb.log" || fail "no Xvfb could start"
export DISPLAY=:$n QT_QPA_PLATFORM=xcb LANG=C.UTF-8

mkdir -p "$work/pulse"
HOME=$work/pulse PULSE_RUNTIME_PATH=$work/pulse/run pulseaudio -n --daemonize=no \
  --exit-idle-time=-1 --use-pid-file=no -F /dev/null \
  --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
  --load="module-null-sink sink_name=threads" >"$work/pulse.log" 2>&1 &
pulse=$!
for _ in $(seq 100); do
  [[ -S $work/pulse/native ]] && break
  sleep 0.1
done
[[ -S $work/pulse/native ]] || fail "the sound server did not start"
export PULSE_SERVER=unix:$work/pulse/native

# Speed 9, 5 columns, the three-cell column: the well fills in a few dozen drops.
settings() {
  printf '\x64\0\0\0\x66\0\0\0\x60\0\0\0\x65\0\0\0\x61\0\0\0\x09\0\0\0\x03\0\0\0\x05\0\0\0\x01\0' \
    >"$work/game/Glimmet.ini"
  printf '\x10\x27\0\0\x03Eva' >>"$work/game/Glimmet.ini"  # record 10000, no new record
  head -c 17 /dev/zero >>"$work/game/Glimmet.ini"
}
window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --all --onlyvisible --pid "$game" --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

play() {
  local what=$1 main status=0
  : >"$work/game.log"
  "$work/game/glimmet" >"$work/game.log" 2>&1 &
  game=$!
  main=$(window '^Glimmet$') || fail "$what: no main window"
  sleep 2
  xdotool windowfocus --sync "$main" key Return
  # The game's start tune reaches the sound server.
  local playing=
  for _ in $(seq 100); do
    playing=$(pactl list short sink-inputs 2>/dev/null || true)
    [[ -n $playing ]] && break
    sleep 0.1
  done
  [[ -n $playing ]] || fail "$what: nothing plays to the sound server after Enter"
  # Moves, colour turns and drops until the well is full and the game-over message has gone:
  # the settings page is back when Escape would close the game; it is sent only after that.
  for (( drop = 0; drop < 120; drop++ )); do
    xdotool windowfocus --sync "$main" key --delay 40 83 84 85 90 2>/dev/null || true
    sleep 0.3
  done
  sleep 8
  xdotool windowfocus --sync "$main" key Escape 2>/dev/null || true
  for _ in $(seq 200); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "$what: the game did not end"
  wait "$game" || status=$?
  game=
  grep -q "WARNING: ThreadSanitizer" "$work/game.log" && fail "$what: ThreadSanitizer reported"
  [[ $status -eq 0 ]] || fail "$what: exit status $status"
  echo "   $what: a whole game played and closed, status 0, no report"
}

echo "== the tunes from their renderings (the PCM output)"
rm -rf "$work/game"
cp -r "$build/run" "$work/game"
settings
play "renderings"

echo "== the tunes from the synthesizer"
rm -f "$work/game"/*.wav
settings
play "synthesizer"
echo "all held"
