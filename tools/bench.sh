#!/usr/bin/env bash
# The benchmark command: builds the game and its benchmarks in release mode (build-release/) and
# prints one table, each row the median of several runs with its range, beside its reference
# where it has one:
#
# - start-up, memory and idle processor time of the real game under Xvfb, against a bare Qt
#   window built here (bench/floor.cpp), with a private sound server playing into a null sink
#   when PulseAudio is installed, and again without any sound output;
# - a key press to the moved piece in the well's image, in the real main window;
# - the engine's landing, move, turn and colour cycle (Google Benchmark);
# - each picture of the run folder, loaded as the game loads it, against zlib's one-shot inflate.
#
#   tools/bench.sh [--quick] [--soak] [--start-up N] [--timeline N] [--long-play [MINUTES]]
#                  [--display :N] [--before RUN_FOLDER] [--no-session-bus]
#
# --quick takes fewer runs; --soak adds the long soak (100000 landings, every one checked);
# --start-up N measures only start-up and memory, in N runs of the game and the floor in turn;
# --timeline N prints only the steps of the game's start-up after the process start (the game's
# own marks, GLIMMET_TRACE_STARTUP=1), medians of N starts, beside the floor's first frame;
#
# Start-up and memory are measured in pairs, the floor then the game, one pair after the other
# (at least 9 pairs), and their ratio column is the median of the pairs' ratios with the middle
# half (IQR) and the range of them: a load on the machine that comes and goes falls on both
# halves of a pair, so it cancels out of the ratio where it would widen the ranges of the two
# medians.
# The start-up is read by two readers on every start, a polled one that waits for the window's
# settled picture and one that takes the first frame not of one colour from the display's damage
# reports (bench/first_frame.h); both are printed, with how far they differ on the same start.
# --before names the run folder of another build of the game (the code before a change): it is
# measured in the same rounds as this one, for start-up and memory.
# The programs run with a session bus of their own, as on a desktop: without one, every Qt
# program asks libdbus to start one for the display (dbus-launch) as it first reaches for the
# accessibility bus, and waits for it, some milliseconds of every start; --no-session-bus leaves
# it out.
# The peers, other games of the kind that Debian packages (LTris, Cuyo, Quadrapassel, KBlocks),
# are measured in the same rounds too where they are installed, with a home folder of their own;
# their rows are left out when none is.
# --long-play measures only the long play: a bot plays game after game in a 5-column well with
# the music on (30 minutes unless given), and the game's memory and open file descriptors are
# compared after the first 10 games and at the end.
# The game runs from a copy of the run folder with its own settings file, on a display of its
# own (the first free one from :150, or the one --display names); only processes this script
# started are ended. GLIMMET_JOBS limits the build's parallel jobs.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
soak=0
startup=0
timeline=0
longplay=0
display=
before=
session_bus=1
while [[ $# -gt 0 ]]; do
  case $1 in
    --quick) quick=1 ;;
    --soak) soak=1 ;;
    --start-up) startup=${2:-}; shift
      [[ $startup =~ ^[1-9][0-9]*$ ]] || { echo "--start-up needs a number of runs" >&2; exit 2; } ;;
    --timeline) timeline=${2:-}; shift
      [[ $timeline =~ ^[1-9][0-9]*$ ]] || { echo "--timeline needs a number of runs" >&2; exit 2; } ;;
    --long-play) longplay=30
      if [[ ${2:-} =~ ^[0-9]+([.][0-9]+)?$ ]]; then longplay=$2; shift; fi ;;
    --display) display=${2:-}; shift
      [[ $display =~ ^:[0-9]+$ ]] || { echo "--display needs a display such as :110" >&2; exit 2; } ;;
    --no-session-bus) session_bus=0 ;;
    --before) before=${2:-}; shift
      [[ -x $before/glimmet ]] || { echo "--before needs a run folder with a glimmet in it" >&2; exit 2; } ;;
    *) echo "usage: tools/bench.sh [--quick] [--soak] [--start-up N] [--timeline N] [--long-play [MINUTES]] [--display :N] [--before RUN_FOLDER] [--no-session-bus]" >&2
      exit 2 ;;
  esac
  shift
done
if [[ $quick -eq 1 ]]; then
  runs=9 idle=1 reps=3
else
  runs=11 idle=3 reps=10
fi
if [[ $startup -gt 0 ]]; then
  runs=$startup idle=0
fi

tools/deps.sh bench
cmake --preset release >/dev/null
cmake --build --preset release -j"${GLIMMET_JOBS:-$(nproc)}" --target glimmet glimmet_bench_engine \
  glimmet_bench_pictures glimmet_bench_input glimmet_bench_soak glimmet_bench_floor \
  glimmet_bench_desktop glimmet_bench_gamepad >/dev/null
bin=build-release/bench

work=$(mktemp -d)
xvfb=
pulse=
bus=
cleanup() {
  [[ -n $bus ]] && kill "$bus" 2>/dev/null || true
  [[ -n $pulse ]] && kill "$pulse" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The game's folder: a copy of the run folder and the settings file of a first run closed at
# once (five keys, speed 5, 3 colours, 9 columns, classic, no record), so the rules do not show;
# the long play's has 5 columns.
mkdir -p "$work/game" "$work/xdg"
chmod 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg
cp -r build-release/run/. "$work/game/"
rm -f "$work/game/Glimmet.ini"
columns='\x09'
[[ $longplay != 0 ]] && columns='\x05'
printf '\x64\0\0\0\x66\0\0\0\x60\0\0\0\x65\0\0\0\x61\0\0\0\x05\0\0\0\x03\0\0\0'"$columns"'\0\0\0\x01\0\0\0\0\0' \
  >"$work/game/Glimmet.ini"
head -c 21 /dev/zero >>"$work/game/Glimmet.ini"
[[ $(stat -c %s "$work/game/Glimmet.ini") -eq 59 ]]
compare=()
if [[ -n $before ]]; then
  mkdir -p "$work/before"
  cp -r "$before/." "$work/before/"
  cp "$work/game/Glimmet.ini" "$work/before/Glimmet.ini"
  compare=(--before "$work/before")
fi

# The peers that are installed, each with a home of its own.
peers=()
for peer in LTris:ltris Cuyo:cuyo Quadrapassel:quadrapassel KBlocks:kblocks; do
  name=${peer%%:*} package=${peer#*:}
  exe=$(command -v "$package" || true)
  [[ -n $exe ]] || { [[ -x /usr/games/$package ]] && exe=/usr/games/$package; } || continue
  version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || true)
  peers+=(--peer "$name${version:+ $version}=$exe")
done
if [[ ${#peers[@]} -gt 0 ]]; then
  mkdir -p "$work/peers"
  peers+=(--peer-env "HOME=$work/peers" --peer-env "XDG_CONFIG_HOME=$work/peers/.config"
    --peer-env "XDG_DATA_HOME=$work/peers/.local/share"
    --peer-env "XDG_CACHE_HOME=$work/peers/.cache")
fi

# A display of our own: the one --display names, else the first free one from :150 that this
# script's server holds.
# shellcheck source=own-xvfb.sh
source tools/own-xvfb.sh
if [[ -z $display ]]; then
  own_xvfb 150 250 "$work/xvfb.log" || { echo "no free display from :150 to :249" >&2; exit 1; }
  display=:$n
else
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
fi
export DISPLAY=$display
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start on $display" >&2; exit 1; }

# A session bus of our own.
unset DBUS_SESSION_BUS_ADDRESS
if [[ $session_bus -eq 1 ]]; then
  command -v dbus-daemon >/dev/null || { echo "dbus-daemon is missing (tools/deps.sh installs it)" >&2; exit 1; }
  dbus-daemon --session --nofork --address="unix:path=$work/bus" >"$work/bus.log" 2>&1 &
  bus=$!
  for _ in $(seq 100); do
    [[ -S $work/bus ]] && break
    sleep 0.1
  done
  [[ -S $work/bus ]] || { echo "the session bus did not start" >&2; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
fi

# A sound server of our own, playing into a null sink at the pace of real time.
sound=()
if command -v pulseaudio >/dev/null; then
  mkdir -p "$work/pulse"
  HOME=$work/pulse PULSE_RUNTIME_PATH=$work/pulse/run pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no -F /dev/null \
    --load="module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=bench" >"$work/pulse.log" 2>&1 &
  pulse=$!
  for _ in $(seq 100); do
    [[ -S $work/pulse/native ]] && break
    sleep 0.1
  done
  [[ -S $work/pulse/native ]] && sound=(--sound "PULSE_SERVER=unix:$work/pulse/native")
fi
nosound=(--sound "PULSE_SERVER=unix:$work/no-sound-server")
# The peers reach the same sound server as the game.
peers_sound=()
if [[ ${#peers[@]} -gt 0 && ${#sound[@]} -gt 0 ]]; then
  peers_sound=(--peer-env "${sound[1]}")
fi

model=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
echo "Glimmet benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(nproc) cores, ${model:-unknown CPU}, $(free -g | awk '/^Mem:/ {print $2}') GiB;" \
  "$(qmake6 -query QT_VERSION 2>/dev/null | sed 's/^/Qt /' || echo Qt 6); $(g++ --version | head -n 1)"
echo "Load average at the start (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
# How busy each processor this run may use was over a second, from /proc/stat: other jobs on the
# machine (another suite pinned to the same two processors) show here.
cpus_busy() {
  local allowed first second
  allowed=$(taskset -pc $$ | sed 's/.*: //')
  first=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  second=$(grep '^cpu[0-9]' /proc/stat)
  paste <(echo "$first") <(echo "$second") | awk -v allowed="$allowed" '
    BEGIN { n = split(allowed, parts, ","); for (i = 1; i <= n; i++) {
              if (split(parts[i], r, "-") == 2) { for (c = r[1]; c <= r[2]; c++) ok[c] = 1 }
              else ok[parts[i]] = 1 } }
    { c = substr($1, 4) + 0; if (!(c in ok)) next
      t1 = 0; for (i = 2; i <= 11; i++) t1 += $i; i1 = $5 + $6
      t2 = 0; for (i = 13; i <= 22; i++) t2 += $i; i2 = $16 + $17
      printf "%s%d: %.0f %%", (out++ ? ", " : ""), c, 100 * (1 - (i2 - i1) / ((t2 - t1) > 0 ? t2 - t1 : 1)) }
    END { print "" }'
}
if [[ $session_bus -eq 1 ]]; then
  echo "A session bus of its own; CPUs allowed: $(taskset -pc $$ | sed 's/.*: //')"
else
  echo "No session bus; CPUs allowed: $(taskset -pc $$ | sed 's/.*: //')"
fi
echo "How busy they were over a second before the run: $(cpus_busy)"
echo
trap 'echo; echo "Load average at the end (1, 5, 15 min): $(cut -d" " -f1-3 /proc/loadavg)"; echo "How busy the CPUs allowed were over a second after the run: $(cpus_busy)"; cleanup' EXIT
if [[ $timeline -gt 0 ]]; then
  output=("${nosound[@]}")
  [[ ${#sound[@]} -gt 0 ]] && output=("${sound[@]}")
  "$bin/glimmet_bench_desktop" --game "$work/game" --floor "$bin/glimmet_bench_floor" \
    --timeline "$timeline" "${output[@]}" "${compare[@]}"
  exit 0
fi
echo "| measure | game | reference | ratio | target |"
echo "|---|---|---|---|---|"
if [[ $longplay != 0 ]]; then
  if [[ ${#sound[@]} -eq 0 ]]; then
    echo "the long play needs PulseAudio for its null sink" >&2
    exit 1
  fi
  "$bin/glimmet_bench_desktop" --game "$work/game" --long-play "$longplay" "${sound[@]}" \
    --label "5 columns, music into a null sink"
  exit 0
fi
if [[ $startup -gt 0 ]]; then
  if [[ ${#sound[@]} -gt 0 ]]; then
    output=("${sound[@]}") label="sound server"
  else
    output=("${nosound[@]}") label="no sound output"
  fi
  "$bin/glimmet_bench_desktop" --game "$work/game" --floor "$bin/glimmet_bench_floor" \
    --runs "$runs" --idle-runs 0 "${output[@]}" --label "$label" "${compare[@]}" \
    "${peers[@]}" "${peers_sound[@]}" | grep -v 'idle CPU\|shown for'
  exit 0
fi
if [[ ${#sound[@]} -gt 0 ]]; then
  "$bin/glimmet_bench_desktop" --game "$work/game" --floor "$bin/glimmet_bench_floor" \
    --runs "$runs" --idle-runs "$idle" "${sound[@]}" --label "sound server" "${compare[@]}" \
    "${peers[@]}" "${peers_sound[@]}"
  "$bin/glimmet_bench_desktop" --game "$work/game" --floor "$bin/glimmet_bench_floor" \
    --runs "$idle" --idle-runs "$idle" "${nosound[@]}" --label "no sound output" --only-idle
else
  "$bin/glimmet_bench_desktop" --game "$work/game" --floor "$bin/glimmet_bench_floor" \
    --runs "$runs" --idle-runs "$idle" "${nosound[@]}" --label "no sound output" "${compare[@]}" \
    "${peers[@]}"
fi
"$bin/glimmet_bench_input" --table 20000 2>/dev/null
(cd build-release/run && "$bin/glimmet_bench_gamepad" --seconds 10 --runs 3 2>/dev/null | grep '^|')
"$bin/glimmet_bench_engine" --table --benchmark_repetitions="$reps" --benchmark_min_time=0.2
"$bin/glimmet_bench_pictures" --table build-release/run --benchmark_repetitions="$reps" \
  --benchmark_min_time=0.1 2>/dev/null
if [[ $soak -eq 1 ]]; then
  "$bin/glimmet_bench_soak" 100000 | grep '^|'
fi
