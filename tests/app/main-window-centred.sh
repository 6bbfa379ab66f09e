#!/usr/bin/env bash
# Where the main window opens, under a real X server of its own (Xvfb, the xcb platform), from a
# copy of the run folder:
#   1. no window manager: the window, which has no frame, in the middle of the screen;
#   2. openbox, first start (the rules first, closed with Return), then a later start (straight
#      to the main window): the window framed, and the frame, title bar and all, in the middle;
#   3. the player moves the framed window: it stays where it was put, also once it is activated;
#   4. a window larger than the screen (QT_SCALE_FACTOR=3): its frame's top-left corner on the
#      screen, so the title bar and the controls at the top stay within reach.
#
#   tests/app/main-window-centred.sh BUILD
#
# Exit 0 when all hold, 1 on a failure, 77 when openbox or one of the X tools is missing.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=../../tools/own-xvfb.sh
source "$(dirname "$0")/../../tools/own-xvfb.sh"
for tool in Xvfb xdotool xwininfo xprop openbox; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (tools/deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d /tmp/glimmet-centred.XXXXXX)
game=
wm=
xvfb=
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null || true
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [[ -s $work/game.log ]] && cat "$work/game.log" >&2; exit 1; }
# No sound server to reach: the music stays silent at once.
export QT_QPA_PLATFORM=xcb PULSE_SERVER=unix:$work/no-sound-server LANG=C.UTF-8

# An X server of our own, on the first free display of :260 to :269.
own_xvfb 260 270 "$work/xvfb.log" 1280x1024x24 || fail "no Xvfb could start"
export DISPLAY=:$n
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
screen_w=1280
screen_h=1024

# Waits for a visible window of the game whose title matches; prints its id.
window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$game" --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# The window's outermost ancestor below the root: the window manager's frame, or the window
# itself where nothing framed it.
outermost() {
  local w=$1 parent
  while :; do
    parent=$(xwininfo -tree -id "$w" | awk '/Parent window id:/ { print $4 }')
    [[ -n $parent ]] || return 1
    [[ $parent == "$root" ]] && break
    w=$parent
  done
  echo "$w"
}
# "X Y WIDTH HEIGHT" of a window on the screen.
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                           /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
# Whether a rectangle's centre is within 1 px of the screen's, in half pixels.
centred() {
  local x=$1 y=$2 w=$3 h=$4
  local dx=$(( 2 * x + w - screen_w )) dy=$(( 2 * y + h - screen_h ))
  (( dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 ))
}
describe() { awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
  'BEGIN { printf "%d,%d %dx%d, centre %.1f,%.1f", x, y, w, h, x + w / 2, y + h / 2 }'; }

start() {
  : >"$work/game.log"
  "$work/game/glimmet" >"$work/game.log" 2>&1 &
  game=$!
}
stop() {
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=
}
# Closes the rules of a first start with Return.
close_rules() {
  local rules
  rules=$(window '^Pravidla hry$') || fail "no rules on the first start"
  # A window just mapped may not take keys yet.
  sleep 1
  xdotool windowfocus --sync "$rules" key Return
}
# Checks that the main window's frame (the window itself when unframed: $1 says which to expect)
# comes to the middle of the screen within 5 s and stays there; sets main, frame and at (its
# "X Y WIDTH HEIGHT").
expect_centred() {
  local framed=$1 p=() inner=()
  main=$(window '^Glimmet$') || fail "no main window"
  for _ in $(seq 50); do
    frame=$(outermost "$main") || fail "the main window's frame"
    read -r -a p < <(place "$frame")
    if [[ $framed == no || $frame != "$main" ]]; then
      centred "${p[@]}" && break
    fi
    sleep 0.1
  done
  if [[ $framed == yes ]]; then
    [[ $frame != "$main" ]] || fail "openbox did not frame the main window"
  else
    [[ $frame == "$main" ]] || fail "the main window framed without a window manager"
  fi
  centred "${p[@]}" || fail "the frame at $(describe "${p[@]}"), not in the middle of ${screen_w}x$screen_h"
  # It stays there: no late move once the window manager is done.
  sleep 1
  at=$(place "$frame")
  [[ $at == "${p[*]}" ]] || fail "the frame moved on from $(describe "${p[@]}") to $at"
  read -r -a inner < <(place "$main")
  echo "   frame $(describe "${p[@]}"); window $(describe "${inner[@]}")"
}

cp -r "$build/run" "$work/game"
# A first start: the rules come first.
rm -f "$work/game/Glimmet.ini"

echo "== 1. no window manager: the window in the middle"
start
close_rules
expect_centred no
stop

echo "== 2. openbox: the frame in the middle, on the first start and on a later one"
XDG_CONFIG_HOME=$work/openbox-config XDG_CACHE_HOME=$work/openbox-cache \
  openbox >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"
rm -f "$work/game/Glimmet.ini"
start
close_rules
expect_centred yes
stop
[[ -e $work/game/Glimmet.ini ]] || fail "the first start wrote no settings file"
start
expect_centred yes
xdotool search --all --pid "$game" --name '^Pravidla hry$' >/dev/null 2>&1 &&
  fail "the rules again on a later start"

echo "== 3. the player's move is kept"
xdotool windowmove "$main" 100 80
sleep 0.5
xdotool windowactivate --sync "$main"
sleep 1
read -r -a m < <(place "$main")
[[ ${m[0]} -eq 100 && ${m[1]} -eq 80 ]] ||
  fail "the window at ${m[0]},${m[1]} a second after the player put it at 100,80"
read -r -a f < <(place "$frame")
echo "   put at 100,80, frame $(describe "${f[@]}"): still there a second later, activated"
stop

echo "== 4. larger than the screen: the corner on it"
QT_SCALE_FACTOR=3 start
main=$(window '^Glimmet$') || fail "no main window at three times the size"
sleep 1.5
frame=$(outermost "$main") || fail "the main window's frame"
read -r -a f < <(place "$frame")
(( f[2] > screen_w || f[3] > screen_h )) || fail "the window at three times the size fits: $(describe "${f[@]}")"
(( f[0] == 0 && f[1] == 0 )) ||
  fail "the frame of a window larger than the screen at $(describe "${f[@]}"), not at the top-left corner"
read -r -a m < <(place "$main")
echo "   frame $(describe "${f[@]}"), its title bar on the screen; window $(describe "${m[@]}")"
stop
echo "PASS"
