#!/usr/bin/env bash
# The record kept and the game ended cleanly, whatever ends it, played in a real window (an Xvfb
# of its own, the xcb platform, keys from xdotool), from a copy of the run folder:
#   1. a new record reaches the settings file as the name dialog closes: read before any close,
#      and still there after the X server has gone from under the game;
#   2. SIGTERM with the name dialog up: the name typed so far is the holder's, the game ends
#      within 3 s with status 0, and no dialog comes back;
#   3. SIGTERM in the key set-up, in the game-over wait and in the farewell: the game ends
#      within 3 s with status 0, the stored keys and record as they were;
#   4. a sound server that takes the connection and never answers: Enter starts a game, Escape
#      ends it, and SIGTERM in the game-over wait ends the game within 3 s;
#   5. a sound server killed in a game that sets a record (PulseAudio, and PipeWire's PulseAudio
#      service, each where installed): SIGTERM in the box the lost server opens ends the game
#      within 3 s with the record kept, nameless, and no name dialog opens after it;
#   6. the file removed after the record was saved at the name dialog: the close writes it again;
#   7. a full disk at the name dialog (a small tmpfs, as root): the player is told once, the old
#      file stays as it was, and the close writes the record once there is room again.
# Each line prints the time from the signal to the end of the process.
#
#   tests/app/record-and-signals.sh BUILD
#
# Exit 0 when all hold, 1 on a failure, 77 when Xvfb, xdotool or xprop is missing.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
build=$(cd "$1" && pwd)
# shellcheck source=../../tools/own-xvfb.sh
source "$(dirname "$0")/../../tools/own-xvfb.sh"
# shellcheck source=../../tools/own-sound-server.sh
source "$(dirname "$0")/../../tools/own-sound-server.sh"
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (tools/deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d /tmp/glimmet-signals.XXXXXX)
game=
xvfb=
stalled=
sound_pids=()
full=
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null || true
  [[ -n $stalled ]] && kill "$stalled" 2>/dev/null || true
  [[ ${#sound_pids[@]} -gt 0 ]] && kill -KILL "${sound_pids[@]}" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  [[ -n $full ]] && umount "$full" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [[ -s $work/game.log ]] && cat "$work/game.log" >&2; exit 1; }
# No sound server to reach: the music stays silent at once.
export QT_QPA_PLATFORM=xcb PULSE_SERVER=unix:$work/no-sound-server LANG=C.UTF-8

start_x() {
  own_xvfb 210 230 "$work/xvfb.log" || fail "no Xvfb could start"
  export DISPLAY=:$n
}

# The settings file: the default keys and settings, then BestScore ($1) and BestName ($2, ASCII).
settings_file() {
  local score=$1 name=$2 file=$work/game/Glimmet.ini
  printf '\x64\0\0\0\x66\0\0\0\x60\0\0\0\x65\0\0\0\x61\0\0\0\x05\0\0\0\x03\0\0\0\x0a\0\0\0\x01\0' >"$file"
  printf "$(printf '\\x%02x' $(( score & 255 )) $(( score >> 8 & 255 )) $(( score >> 16 & 255 )) \
    $(( score >> 24 & 255 )))" >>"$file"
  printf "$(printf '\\x%02x' ${#name})%s" "$name" >>"$file"
  head -c $(( 20 - ${#name} )) /dev/zero >>"$file"
  [[ $(stat -c %s "$file") -eq 59 ]] || fail "the test's own settings file"
}
# The record as the file holds it: "score name".
stored_record() {
  local file=$work/game/Glimmet.ini
  local score length
  score=$(od -An -t d4 -j 34 -N 4 "$file" | tr -d ' ')
  length=$(od -An -t u1 -j 38 -N 1 "$file" | tr -d ' ')
  echo "$score $(dd if="$file" bs=1 skip=39 count="$length" status=none)"
}
keys_of() { od -An -tx1 -N 20 "$work/game/Glimmet.ini" | tr -d ' \n'; }

prepare() {
  rm -rf "$work/game"
  cp -r "$build/run" "$work/game"
  settings_file "$@"
}
start() {
  : >"$work/game.log"
  "$work/game/glimmet" >"$work/game.log" 2>&1 &
  game=$!
  main=$(window '^Glimmet$') || fail "no main window"
}
# The visible windows of the game whose title (_NET_WM_NAME, UTF-8) matches the pattern.
# xdotool's --name reads the legacy WM_NAME, which Qt fills with the title's UTF-8 bytes typed as
# Latin-1 when the locale is not UTF-8 (C, POSIX): no Czech title would match there.
titled() {
  local id title
  for id in $(xdotool search --all --onlyvisible --pid "$game" --class . 2>/dev/null); do
    title=$(LC_ALL=C.UTF-8 xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null |
            sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
    LC_ALL=C.UTF-8 grep -qE -- "$1" <<<"$title" && echo "$id"
  done
  return 0
}
# Waits for a box of the game's (titled "Glimmet", as the main window is) beside the main window;
# prints its id.
box() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$game" --name '^Glimmet$' 2>/dev/null |
         grep -vx "$main" | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Waits for a visible window of the game whose title matches; prints its id.
window() {
  local id
  for _ in $(seq 100); do
    id=$(titled "$1" | head -n 1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
keys() { xdotool windowfocus --sync "$1" key --delay 50 "${@:2}"; }
# A game started with Enter and ended at once with Escape ("Konec hry"), at score 0.
play_to_the_end() {
  keys "$main" Return
  sleep 1
  keys "$main" Escape
}
# Sends SIGTERM; waits up to 3 s for the end, with status 0; prints the time it took.
terminate_within_3s() {
  local what=$1 t0 status=0
  t0=$(date +%s%N)
  kill -TERM "$game"
  for _ in $(seq 30); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "$what: still running 3 s after SIGTERM"
  wait "$game" || status=$?
  game=
  [[ $status -eq 0 ]] || fail "$what: exit status $status"
  echo "   $what: ended $(( ($(date +%s%N) - t0) / 1000000 )) ms after SIGTERM, status 0"
}

start_x

echo "== 1. a new record is in the file as the name dialog closes, and survives the display"
prepare -1 ""
start
play_to_the_end
dialog=$(window '^Nejlepší skóre!$') || fail "no name dialog"
# A dialog just mapped may not take keys yet.
sleep 1
xdotool windowfocus --sync "$dialog" type --delay 50 "Ada"
keys "$dialog" Return
for _ in $(seq 20); do
  [[ $(stored_record) == "0 Ada" ]] && break
  sleep 0.1
done
[[ $(stored_record) == "0 Ada" ]] || fail "the record in the file is '$(stored_record)', not '0 Ada'"
echo "   '0 Ada' in the file with the game still running"
kill "$xvfb"
for _ in $(seq 50); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && fail "the game outlived its display by 5 s"
status=0
wait "$game" || status=$?
game=
xvfb=
[[ $(stored_record) == "0 Ada" ]] || fail "after the display went: '$(stored_record)'"
echo "   the X server killed: the game ended (status $status), '0 Ada' still in the file"
start_x

echo "== 2. SIGTERM with the name dialog up"
prepare -1 ""
start
play_to_the_end
dialog=$(window '^Nejlepší skóre!$') || fail "no name dialog"
sleep 1
xdotool windowfocus --sync "$dialog" type --delay 50 "Bo"
sleep 0.3
terminate_within_3s "the name dialog with \"Bo\" typed"
[[ $(stored_record) == "0 Bo" ]] || fail "the record in the file is '$(stored_record)', not '0 Bo'"
echo "   '0 Bo' in the file"

echo "== 3. SIGTERM in the key set-up, the game-over wait and the farewell"
prepare 5000 "Eva"
keys_before=$(keys_of)
start
keys "$main" alt+o
sleep 1
terminate_within_3s "the key set-up"
[[ $(keys_of) == "$keys_before" ]] || fail "the keys changed: $(keys_of)"
[[ $(stored_record) == "5000 Eva" ]] || fail "the record changed: '$(stored_record)'"

start
play_to_the_end
sleep 1
terminate_within_3s "the game-over wait"
[[ $(stored_record) == "5000 Eva" ]] || fail "the record changed: '$(stored_record)'"

start
keys "$main" Escape
sleep 0.5
terminate_within_3s "the farewell"
[[ $(stored_record) == "5000 Eva" ]] || fail "the record changed: '$(stored_record)'"

echo "== 4. a sound server that never answers"
python3 -c '
import socket, sys, time
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    held.append(server.accept()[0])
' "$work/stalled-server" &
stalled=$!
for _ in $(seq 50); do
  [[ -S $work/stalled-server ]] && break
  sleep 0.1
done
[[ -S $work/stalled-server ]] || fail "the stalled server did not start"
prepare 5000 "Eva"
PULSE_SERVER=unix:$work/stalled-server start
t0=$(date +%s%N)
play_to_the_end
# The game-over message is a window of its own here, beside the main window.
overlay=
for _ in $(seq 50); do
  overlay=$(xdotool search --all --onlyvisible --pid "$game" --class '.' 2>/dev/null | sed -n 2p)
  [[ -n $overlay ]] && break
  sleep 0.1
done
[[ -n $overlay ]] || fail "no game-over message: the game did not take Enter and Escape"
echo "   Enter, then Escape 1 s later: the game-over message after $(( ($(date +%s%N) - t0) / 1000000 )) ms"
sleep 0.5
terminate_within_3s "the game-over wait with the sound server stalled"
[[ $(stored_record) == "5000 Eva" ]] || fail "the record changed: '$(stored_record)'"
kill "$stalled"
stalled=

echo "== 5. a sound server killed in a game that sets a record, SIGTERM in the box it opens"
for kind in pulseaudio pipewire; do
  absent=$(sound_missing "$kind")
  if [[ -n $absent ]]; then
    echo "   $kind: skipped ($absent is missing)"
    continue
  fi
  own_sound_server "$kind" "$work/$kind" || fail "$kind did not start (logs in $work/$kind)"
  prepare -1 ""
  PULSE_SERVER=$sound_address start
  keys "$main" Return
  # The game's start tune plays into the server before it is killed (a loaded machine may take
  # a while to get there).
  for _ in $(seq 100); do
    [[ $(PULSE_SERVER=$sound_address pactl list short sink-inputs 2>/dev/null | wc -l) -gt 0 ]] && break
    sleep 0.1
  done
  [[ $(PULSE_SERVER=$sound_address pactl list short sink-inputs 2>/dev/null | wc -l) -gt 0 ]] ||
    fail "$kind: the start tune did not reach the server"
  kill -KILL "$sound_server"
  keys "$main" Escape
  lost=$(box) || fail "$kind: no box for the lost sound server"
  sleep 0.5
  terminate_within_3s "$kind killed, its box up at a record"
  # A name dialog after the signal would have kept the process alive; a record lost is the
  # other way to fail.
  [[ $(stored_record) == "0 " ]] || fail "$kind: the record in the file is '$(stored_record)', not '0 '"
  echo "   '0 ' in the file: the record kept without a name"
  kill -KILL "${sound_pids[@]}" 2>/dev/null || true
  sound_pids=()
done

echo "== 6. the file removed after the name dialog saved the record: the close writes it again"
prepare -1 ""
start
play_to_the_end
dialog=$(window '^Nejlepší skóre!$') || fail "no name dialog"
sleep 1
xdotool windowfocus --sync "$dialog" type --delay 50 "Cy"
keys "$dialog" Return
for _ in $(seq 20); do
  [[ $(stored_record) == "0 Cy" ]] && break
  sleep 0.1
done
[[ $(stored_record) == "0 Cy" ]] || fail "the record in the file is '$(stored_record)', not '0 Cy'"
rm "$work/game/Glimmet.ini"
sleep 0.5
keys "$main" Escape
for _ in $(seq 50); do
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game" 2>/dev/null && fail "the game did not close on Escape"
wait "$game" || fail "the game ended with status $?"
game=
[[ -f $work/game/Glimmet.ini && $(stat -c %s "$work/game/Glimmet.ini") -eq 59 ]] ||
  fail "no 59-byte file after the close"
[[ $(stored_record) == "0 Cy" ]] || fail "after the close: '$(stored_record)'"
echo "   removed while the game ran: the close wrote '0 Cy' again"

echo "== 7. a full disk at the name dialog"
if [[ $(id -u) -ne 0 ]] || ! mkdir -p "$work/full" ||
   ! mount -t tmpfs -o size=$(( $(du -sk "$build/run" | cut -f1) + 512 ))k tmpfs "$work/full" 2>/dev/null; then
  echo "   skipped: a tmpfs of its own needs root"
else
  full=$work/full
  cp -r "$build/run" "$full/game"
  rm -rf "$work/game"
  ln -s "$full/game" "$work/game"
  settings_file -1 ""
  before=$(od -An -tx1 "$work/game/Glimmet.ini" | tr -d ' \n')
  start
  head -c 100M /dev/zero >"$full/filler" 2>/dev/null || true
  echo "   the disk full: $(df -k --output=avail "$full" | tail -n 1 | tr -d ' ') KiB free"
  play_to_the_end
  dialog=$(window '^Nejlepší skóre!$') || fail "no name dialog on the full disk"
  sleep 1
  xdotool windowfocus --sync "$dialog" type --delay 50 "Di"
  keys "$dialog" Return
  told=$(box) || fail "the failed save was not told"
  [[ $(od -An -tx1 "$work/game/Glimmet.ini" | tr -d ' \n') == "$before" ]] ||
    fail "the old file changed on the full disk"
  echo "   told in a box, the old file byte for byte as it was"
  rm "$full/filler"
  sleep 0.5
  keys "$told" Return
  sleep 0.5
  keys "$main" Escape
  for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game" 2>/dev/null && fail "the game did not close on Escape"
  wait "$game" || fail "the game ended with status $?"
  game=
  [[ $(stored_record) == "0 Di" ]] || fail "after the close with room again: '$(stored_record)'"
  echo "   room again: the close wrote '0 Di'"
  rm -f "$work/game"
  umount "$full"
  full=
fi
echo "all held"
