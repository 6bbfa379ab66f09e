#!/usr/bin/env bash
# Takes the README's screenshots from the real window under Xvfb: the settings page and a game
# in progress. Runs the game from a copy of the run folder, so no settings file is touched.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."
run=${1:-build/run}
out=${2:-docs}
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $game $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$run"/. "$work"/
rm -f "$work/Glimmet.ini"

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1
"$work/glimmet" >/dev/null 2>&1 &
game=$!

window() { xdotool search --sync --onlyvisible --name "$1" | head -n 1; }
rules=$(window '^Pravidla hry')
import -window "$rules" "$out/rules.png"
xdotool windowfocus --sync "$rules" key Return
main=$(window '^Glimmet$')
sleep 1
import -window "$main" "$out/settings-page.png"
xdotool windowfocus --sync "$main"
# Fifteen columns, extended pieces, then Enter starts the game.
xdotool key alt+s; sleep 0.3; xdotool key Right Right; sleep 0.3
xdotool key alt+r; sleep 0.5
xdotool key Return
# Play a little: keypad 4, 6, 5 and 1 at random, and a fast drop now and then.
keys=(83 85 84 87)
for step in $(seq 1 120); do
  xdotool key "${keys[RANDOM % 4]}"
  (( step % 9 == 0 )) && xdotool key 90
  sleep 0.12
done
sleep 0.5
import -window "$main" "$out/game-page.png"
echo "screenshots in $out"
