#!/usr/bin/env bash
# The game against an unkind machine, in real windows (an Xvfb of its own for each case, the xcb
# platform, keys from xdotool), from a fresh copy of the run folder each time, with a private
# sound server of each kind that is installed (PulseAudio, and PipeWire's PulseAudio service):
#   signals    SIGTERM, SIGINT and SIGHUP in every box the game waits in: the rules, the key
#              set-up, the name dialog, the game-over wait, the farewell, and the box of a sound
#              server killed at a record; the game ends within 3 s, status 0, the file as it must
#              be (the typed name, the record kept);
#   display    the X server killed in each of those: the game ends within 5 s, and what was saved
#              before stays;
#   sound      the server killed in a game (told once), missing at the first tune and there
#              later (a later tune plays into it); a stopped server's cost per cue is measured by
#              the suite's audio_sound_server;
#   files      the file removed while the game runs, a full disk at the name dialog (root only);
#   assets     each picture, the rules, a tune, its rendering and the SoundFont missing, empty,
#              cut in half, or noise: the game comes up, a game can be played, and it closes.
# Prints one line per case and sound server: what was seen, "ok" or "FAILED".
#
#   tools/fault-matrix.sh [BUILD] [GROUP...]    BUILD is build/ by default; every group by default
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
shift || true
groups=("$@")
[[ ${#groups[@]} -gt 0 ]] || groups=(signals display sound files assets)
# shellcheck source=own-xvfb.sh
source "$here/own-xvfb.sh"
# shellcheck source=own-sound-server.sh
source "$here/own-sound-server.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d /tmp/glimmet-matrix.XXXXXX)
game=
xvfb=
full=
sound_pids=()
cleanup() {
  [[ -n $game ]] && kill -KILL "$game" 2>/dev/null
  [[ ${#sound_pids[@]} -gt 0 ]] && kill -KILL "${sound_pids[@]}" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  [[ -n $full ]] && umount "$full" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
failures=0
kinds=()
for kind in pulseaudio pipewire; do
  [[ -z $(sound_missing "$kind") ]] && kinds+=("$kind")
done

row() { printf '%-58s %-10s %s\n' "$1" "$2" "$3"; [[ $3 == *FAILED* ]] && failures=$(( failures + 1 )); }
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

x_up() {
  own_xvfb 400 440 "$work/xvfb.log" || { echo "no Xvfb could start"; exit 1; }
  export DISPLAY=:$n
}
x_down() { [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; xvfb=; }
sound_up() {
  kill -KILL "${sound_pids[@]}" 2>/dev/null
  rm -rf "$work/sound"
  own_sound_server "$1" "$work/sound" || { echo "the $1 server did not start"; exit 1; }
  export PULSE_SERVER=$sound_address
}
sound_down() { [[ ${#sound_pids[@]} -gt 0 ]] && kill -KILL "${sound_pids[@]}" 2>/dev/null; sound_pids=(); }

# The settings file: the default keys and settings, then BestScore ($1) and BestName ($2, ASCII).
settings_file() {
  local score=$1 name=$2 file=$work/game/Glimmet.ini
  printf '\x64\0\0\0\x66\0\0\0\x60\0\0\0\x65\0\0\0\x61\0\0\0\x05\0\0\0\x03\0\0\0\x0a\0\0\0\x01\0' >"$file"
  printf "$(printf '\\x%02x' $(( score & 255 )) $(( score >> 8 & 255 )) $(( score >> 16 & 255 )) \
    $(( score >> 24 & 255 )))" >>"$file"
  printf "$(printf '\\x%02x' ${#name})%s" "$name" >>"$file"
  head -c $(( 20 - ${#name} )) /dev/zero >>"$file"
}
stored_record() {
  local file=$work/game/Glimmet.ini score length
  [[ -f $file ]] || { echo "no file"; return; }
  score=$(od -An -t d4 -j 34 -N 4 "$file" | tr -d ' ')
  length=$(od -An -t u1 -j 38 -N 1 "$file" | tr -d ' ')
  echo "$score $(dd if="$file" bs=1 skip=39 count="$length" status=none)"
}
prepare() { rm -rf "$work/game"; cp -r "$build/run" "$work/game"; [[ $# -eq 0 ]] || settings_file "$@"; }
start() { "$work/game/glimmet" >"$work/game.log" 2>&1 & game=$!; }
window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$game" --name "$1" 2>/dev/null | grep -vx "${2:-none}" | head -n 1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
keys() { xdotool windowfocus --sync "$1" key --delay 50 "${@:2}" 2>/dev/null; }
# Waits up to $1 tenths of a second for the game to end; sets ended to "STATUS MS" (the time
# since $2) or "running" (and kills it).
ended_within() {
  local tenths=$1 t0=$2 status=0
  for _ in $(seq "$tenths"); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game" 2>/dev/null; then
    kill -KILL "$game"; wait "$game" 2>/dev/null; game=; ended=running; return
  fi
  wait "$game" || status=$?
  game=
  ended="$status $(ms_since "$t0")"
}

# Brings the game into one of its boxes; sets main. $1: the box, $2: the sound server kind.
into() {
  local box=$1 kind=$2
  case $box in
    rules) prepare; start; window '^Pravidla hry$' >/dev/null || return 1 ;;
    key-set-up) prepare 5000 Eva; start; main=$(window '^Glimmet$') || return 1; keys "$main" alt+o ;;
    name-dialog)
      prepare -1 ""; start; main=$(window '^Glimmet$') || return 1
      keys "$main" Return; sleep 1; keys "$main" Escape
      local dialog; dialog=$(window '^Nejlepší skóre!$') || return 1
      sleep 1; xdotool windowfocus --sync "$dialog" type --delay 50 "Bo" ;;
    game-over)
      prepare 5000 Eva; start; main=$(window '^Glimmet$') || return 1
      keys "$main" Return; sleep 1; keys "$main" Escape ;;
    farewell) prepare 5000 Eva; start; main=$(window '^Glimmet$') || return 1; keys "$main" Escape ;;
    lost-server-box)
      prepare -1 ""; sound_up "$kind"; start; main=$(window '^Glimmet$') || return 1
      keys "$main" Return; sleep 1; kill -KILL "$sound_server"; keys "$main" Escape
      window '^Glimmet$' "$main" >/dev/null || return 1 ;;
  esac
  sleep 0.7
}
# What the file must hold after the box was ended.
expected_record() {
  case $1 in
    rules) echo "0 " ;;             # a first start closed: the defaults written
    name-dialog) echo "0 Bo" ;;     # the name typed so far
    lost-server-box) echo "0 " ;;   # the record kept, with no name asked for
    *) echo "5000 Eva" ;;
  esac
}

boxes=(rules key-set-up name-dialog game-over farewell lost-server-box)

group_signals() {
  local kind box sig t0 result record
  for kind in "${kinds[@]}"; do
    x_up
    for box in "${boxes[@]}"; do
      for sig in TERM INT HUP; do
        sound_up "$kind"
        if ! into "$box" "$kind"; then row "SIG$sig in the $box" "$kind" "FAILED: the box did not come"; continue; fi
        t0=$(date +%s%N)
        kill -"$sig" "$game"
        ended_within 30 "$t0"; result=$ended
        record=$(stored_record)
        if [[ $result == "0 "* && $record == "$(expected_record "$box")" ]]; then
          row "SIG$sig in the $box" "$kind" "ended in ${result#0 } ms, status 0, file '$record': ok"
        else
          row "SIG$sig in the $box" "$kind" "FAILED: $result, file '$record'"
        fi
      done
    done
    x_down
  done
}

group_display() {
  local kind box t0 result record want
  for kind in "${kinds[@]}"; do
    for box in "${boxes[@]}"; do
      x_up
      sound_up "$kind"
      if ! into "$box" "$kind"; then row "X server killed in the $box" "$kind" "FAILED: the box did not come"; x_down; continue; fi
      t0=$(date +%s%N)
      x_down
      ended_within 50 "$t0"; result=$ended
      record=$(stored_record)
      # What was on disk before the display went stays: the box's own answer never came.
      case $box in
        rules) want="no file" ;;
        name-dialog|lost-server-box) want="-1 " ;;
        *) want="5000 Eva" ;;
      esac
      if [[ $result != running && $record == "$want" ]]; then
        row "X server killed in the $box" "$kind" "ended in ${result#* } ms (status ${result%% *}), file '$record': ok"
      else
        row "X server killed in the $box" "$kind" "FAILED: $result, file '$record' (want '$want')"
      fi
    done
  done
}

group_sound() {
  local kind t0 result boxes_seen inputs lag
  for kind in "${kinds[@]}"; do
    x_up
    # Killed mid-game: one box at the game's end, none at the next game's.
    prepare 5000 Eva; sound_up "$kind"; start; main=$(window '^Glimmet$')
    keys "$main" Return; sleep 1; kill -KILL "$sound_server"; keys "$main" Escape
    boxes_seen=0
    if lost=$(box_within 30); then boxes_seen=1; sleep 0.3; keys "$lost" Return; fi
    sleep 5.5; keys "$main" Return; sleep 1; keys "$main" Escape
    box_within 20 >/dev/null && boxes_seen=$(( boxes_seen + 1 ))
    kill -TERM "$game"; ended_within 30 "$(date +%s%N)"
    if [[ $boxes_seen -eq 1 ]]; then row "server killed in a game" "$kind" "told once, in a box: ok"
    else row "server killed in a game" "$kind" "FAILED: $boxes_seen boxes"; fi

    # Missing at the first tune, there at a later one: heard then.
    prepare 5000 Eva; sound_down; export PULSE_SERVER=$sound_address; start; main=$(window '^Glimmet$')
    keys "$main" Return; sleep 1
    own_sound_server "$kind" "$work/sound" >/dev/null
    sleep 0.5
    keys "$main" Escape
    inputs=0
    for _ in $(seq 20); do
      inputs=$(pactl list short sink-inputs 2>/dev/null | wc -l)
      [[ $inputs -gt 0 ]] && break
      sleep 0.1
    done
    kill -TERM "$game"; ended_within 60 "$(date +%s%N)"
    if [[ $inputs -gt 0 ]]; then row "server missing at the first tune, there later" "$kind" "the game-over tune plays into it: ok"
    else row "server missing at the first tune, there later" "$kind" "FAILED: no stream at the later tune"; fi
    sound_down
    x_down
  done
}

group_files() {
  local result
  x_up
  export PULSE_SERVER=unix:$work/no-sound-server
  prepare -1 ""; start; main=$(window '^Glimmet$')
  keys "$main" Return; sleep 1; keys "$main" Escape
  dialog=$(window '^Nejlepší skóre!$'); sleep 1
  xdotool windowfocus --sync "$dialog" type --delay 50 "Cy"; keys "$dialog" Return; sleep 0.5
  rm -f "$work/game/Glimmet.ini"
  keys "$main" Escape
  ended_within 50 "$(date +%s%N)"; result=$ended
  if [[ $(stored_record) == "0 Cy" ]]; then row "the file removed before the close" "-" "written again at the close, '0 Cy': ok"
  else row "the file removed before the close" "-" "FAILED: $result, file '$(stored_record)'"; fi

  if [[ $(id -u) -eq 0 ]] && mkdir -p "$work/full" &&
     mount -t tmpfs -o size=$(( $(du -sk "$build/run" | cut -f1) + 512 ))k tmpfs "$work/full" 2>/dev/null; then
    full=$work/full
    cp -r "$build/run" "$full/game"; rm -rf "$work/game"; ln -s "$full/game" "$work/game"
    settings_file -1 ""; before=$(md5sum <"$work/game/Glimmet.ini")
    start; main=$(window '^Glimmet$')
    head -c 100M /dev/zero >"$full/filler" 2>/dev/null
    keys "$main" Return; sleep 1; keys "$main" Escape
    dialog=$(window '^Nejlepší skóre!$'); sleep 1
    xdotool windowfocus --sync "$dialog" type --delay 50 "Di"; keys "$dialog" Return
    told=$(window '^Glimmet$' "$main") || told=
    intact=no; [[ $(md5sum <"$work/game/Glimmet.ini") == "$before" ]] && intact=yes
    rm -f "$full/filler"; sleep 0.3
    [[ -n $told ]] && keys "$told" Return
    sleep 0.5; keys "$main" Escape
    ended_within 50 "$(date +%s%N)"; result=$ended
    if [[ -n $told && $intact == yes && $(stored_record) == "0 Di" ]]; then
      row "a full disk at the name dialog, room at the close" "-" "told once, old file intact, '0 Di' at the close: ok"
    else
      row "a full disk at the name dialog, room at the close" "-" "FAILED: told=${told:+yes} intact=$intact file '$(stored_record)'"
    fi
    rm -f "$work/game"; umount "$full"; full=
  else
    row "a full disk at the name dialog, room at the close" "-" "skipped: a tmpfs needs root"
  fi
  x_down
}

# The game's visible windows, a line each: "main ID", or "box ID TITLE" for any other (the rules,
# an error box, the name dialog).
windows_of_game() {
  local w name width
  for w in $(xdotool search --all --onlyvisible --pid "$game" --name '.' 2>/dev/null); do
    name=$(xdotool getwindowname "$w" 2>/dev/null)
    width=$(xwininfo -id "$w" 2>/dev/null | awk '/Width:/ { print $2 }')
    if [[ $name == Glimmet && $width == 518 ]]; then echo "main $w"; else echo "box $w $name"; fi
  done
}
# Waits up to $1 tenths of a second for a box beside the main window; prints its id.
box_within() {
  local line
  for _ in $(seq "$1"); do
    line=$(windows_of_game | grep -m1 '^box ')
    [[ -n $line ]] && { line=${line#box }; echo "${line%% *}"; return 0; }
    sleep 0.1
  done
  return 1
}
# Answers every box with Return until the main window stands alone; then plays a game for 2 s,
# ends it (answering a box its end brings), and closes the game. Prints the boxes it met.
play_through() {
  local met=() line t0 w
  main=
  t0=$(date +%s%N)
  while [[ $(ms_since "$t0") -lt 20000 ]] && kill -0 "$game" 2>/dev/null; do
    line=$(windows_of_game | grep -m1 '^box ')
    if [[ -n $line ]]; then
      line=${line#box }; w=${line%% *}
      met+=("'${line#* }'"); sleep 0.5; keys "$w" Return; sleep 0.5
      continue
    fi
    line=$(windows_of_game | grep -m1 '^main ')
    if [[ -n $line ]]; then main=${line#main }; break; fi
    sleep 0.2
  done
  [[ -n $main ]] || { echo "no main window (met: ${met[*]:-nothing})"; return; }
  # A game: its start and its end may each bring a box (the tune's), answered as it comes.
  keys "$main" Return
  if w=$(box_within 10); then met+=("a box at the game's start"); sleep 0.3; keys "$w" Return; fi
  sleep 2; keys "$main" Escape
  if w=$(box_within 10); then met+=("a box at the game's end"); sleep 0.3; keys "$w" Return; fi
  sleep 5.5; keys "$main" Escape
  echo "boxes: ${met[*]:-none}"
}

group_assets() {
  local file how t0 result
  x_up
  export PULSE_SERVER=unix:$work/no-sound-server
  for file in Intro-p.zcb Intro-t.zcb Controls.zcb Start.zcb Pink_bg.zcb Manual.rtf 6.mid 6.wav Glimmet.sf2; do
    for how in missing empty halved noise; do
      prepare
      local path=$work/game/$file size
      size=$(stat -c %s "$path")
      case $how in
        missing) rm -f "$path" ;;
        empty) : >"$path" ;;
        halved) truncate -s $(( size / 2 )) "$path" ;;
        noise) head -c "$size" /dev/urandom >"$path" ;;
      esac
      # The rules come first without a file; with one, the game goes straight to its window.
      [[ $file == Manual.rtf ]] || settings_file 5000 Eva
      main=
      start
      result=$(play_through)
      t0=$(date +%s%N)
      ended_within 60 "$t0"
      if [[ $ended == "0 "* && $result != no\ main* ]]; then
        row "$file $how" "-" "$result; closed: ok"
      else
        row "$file $how" "-" "FAILED: $result; $ended"
      fi
    done
  done
  x_down
}

echo "Glimmet fault matrix, $(date -u '+%Y-%m-%d %H:%M UTC'), $build; sound servers: ${kinds[*]:-none}"
printf '%-58s %-10s %s\n' "case" "server" "seen"
for group in "${groups[@]}"; do "group_$group"; done
echo "$failures failed"
[[ $failures -eq 0 ]]
