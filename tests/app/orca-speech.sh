#!/usr/bin/env bash
# The real game with the real screen reader: Orca, speaking through speech-dispatcher and
# espeak-ng, plays along while xdotool drives the game like a blind player, keyboard only, once
# in Czech and once in English. What Orca spoke is read from its debug log and printed as a
# transcript, a marker line before each thing the player did; then the words that must have been
# heard at each step are checked (the table below).
#
#   tests/app/orca-speech.sh RUN_DIR [TRANSCRIPT]
#
# RUN_DIR is the game's run folder (copied, and the copy started without a settings file, so the
# rules come first); TRANSCRIPT, when given, receives what is printed. Everything runs private to
# the test: an Xvfb of its own (:270 to :279) with openbox, and for each language a D-Bus session,
# the accessibility bus, a sound server on a null sink, speech-dispatcher, Orca with its own
# preferences, and locales made from the locale sources (so none needs to be installed).
#
# Exit 0 when every expected phrase was heard in both languages, 1 when one was not (each is
# listed) or something did not run, 77 when a tool is missing (tools/deps.sh installs them).
# ORCA_SPEECH_KEEP=1 keeps the work folder (Orca's debug logs, the speech-dispatcher logs);
# ORCA_SPEECH_LANGUAGES="cs" (or "en") runs one language only.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

# What Orca must say, as "STEP|WORDS", or "STEP|WORDS|OTHER WORDS|..." where any of them will
# do. WORDS are matched as whole words in everything Orca said during the step, with blanks and
# line breaks taken as one space. The steps are those the transcript shows in brackets: rules,
# settings, tab, setup, music, start, play, end, name, farewell.
expected_cs=(
  "rules|Pravidla hry"
  # The settings page as Tab goes round it: each stop with its state.
  "tab|Ovládání"
  "tab|Start"
  "tab|10. vybráno rádiové tlačítko|10 vybráno|10 zaškrtnuto"
  "tab|Počet barev"
  "tab|Druh hry"
  "tab|Glimmet. vybráno rádiové tlačítko|Glimmet vybráno|Glimmet zaškrtnuto"
  "tab|Rozšířené kostky zaškrtávací políčko"
  "tab|Obtížnost"
  "tab|Hudba"
  # The five prompts of Alt+O's key set-up.
  "setup|Stiskni tlačítko pro posun vlevo"
  "setup|posun vpravo"
  "setup|posun dolů"
  "setup|rotaci objektu"
  "setup|rotaci barev"
  "music|Hudba"
  # Return on the settings page starts a game.
  "start|Hra"
  "end|Konec hry, skóre"
  "farewell|Těšilo mne"
)
expected_en=(
  "rules|Game rules"
  "tab|Controls"
  "tab|Start"
  "tab|10. selected radio button|10 selected|10 checked"
  "tab|Number of colours"
  "tab|Kind of game"
  "tab|Glimmet. selected radio button|Glimmet selected|Glimmet checked"
  "tab|Extended pieces check box"
  "tab|Difficulty"
  "tab|Music"
  "setup|Press the key for moving left"
  "setup|moving right"
  "setup|moving down"
  "setup|turning the piece"
  "setup|cycling the colours"
  "music|Music"
  "start|Game"
  "end|Game over, score"
  "farewell|It was a pleasure"
)
# The name dialog's title, by which the test finds it when a record asks for a name.
record_title_cs='Nejlepší skóre!'
record_title_en='High score!'
# Tab presses on the settings page: enough to go round all its stops and back to the first.
tab_presses=12

here=$(cd "$(dirname "$0")" && pwd)
self=$here/$(basename "$0")
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3 || echo python3)
# Orca's major version ("43.1"; "Orca version 48.1, AT-SPI2 version: ...").
orca_major=$(orca --version 2>/dev/null | grep -o '[0-9][0-9]*' | head -n 1 || true)
orca_major=${orca_major:-0}
# Whether a process is one a run of this test started: all of them carry ORCA_SPEECH_RUN.
ours() { grep -qzF "ORCA_SPEECH_RUN=$WORK/" "/proc/$1/environ" 2>/dev/null; }
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && launcher=$candidate && break
done

# ---------------------------------------------------------------------------------------------
# One language's run, inside the D-Bus session that dbus-run-session made for it:
#   orca-speech.sh --scenario LANGUAGE   (cs or en), with WORK, GAME, LOCPATH and UNSHARE
#   exported.
# Leaves orca.log (Orca's debug log), marks (what the player did, when) and last-key in
# $WORK/LANGUAGE, and the pid of every process it started in $WORK/pids while it runs.
scenario() {
  local lang=$1 out=$WORK/$1 title
  case $lang in
    cs) title=$record_title_cs ;;
    en) title=$record_title_en ;;
  esac
  started=()
  : >"$out/marks"

  fail() { echo "FAIL ($lang): $*" >&2; exit 1; }
  track() { started+=("$1"); echo "$1" >>"$WORK/pids"; }
  # What the player does next, and when (kept in "marked" too).
  mark() { marked=$(date +%s.%N); printf '%s\t%s\t%s\n' "$marked" "$1" "$2" >>"$out/marks"; }
  descendants() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
      descendants "$child"
      echo "$child"
    done
  }
  # Every process started here, ended by pid, the newest first, each given 3 s to end before the
  # next; then whatever it had started and left behind. (speech-dispatcher crashes when its
  # sound server or its output modules are ended with it.)
  stop_all() {
    local i pid group
    for (( i = ${#started[@]} - 1; i >= 0; i-- )); do
      mapfile -t group < <(descendants "${started[i]}")
      ours "${started[i]}" && kill "${started[i]}" 2>/dev/null || true
      for _ in $(seq 30); do ours "${started[i]}" || break; sleep 0.1; done
      for pid in "${started[i]}" "${group[@]}"; do
        ours "$pid" && kill -KILL "$pid" 2>/dev/null || true
      done
    done
  }
  trap stop_all EXIT

  # The accessibility bus, started here rather than activated, so its pid is ours to end. Its
  # name is awaited without a call to it: a call would have the session bus start a second one.
  "$launcher" --launch-immediately >"$out/at-spi.log" 2>&1 &
  track $!
  for _ in $(seq 100); do
    [[ $(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
         /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus \
         2>/dev/null) == *true* ]] && break
    sleep 0.1
  done
  local a11y
  a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ') || true
  [[ $a11y == unix:* ]] || fail "the accessibility bus did not start"
  # The keystroke listeners the registry holds. The registry is started on the accessibility
  # bus by the first call to it, and is there before Orca comes. (Its answer is read whole: a
  # reader that stops at the first match breaks the pipe under the long answer, and with
  # pipefail a listener found would count as none.)
  registry() {
    dbus-send --bus="$a11y" --reply-timeout=2000 --print-reply --dest=org.a11y.atspi.Registry \
      /org/a11y/atspi/registry/deviceeventcontroller \
      org.a11y.atspi.DeviceEventController.GetKeystrokeListeners 2>/dev/null
  }
  for _ in $(seq 100); do [[ $(registry) == *array* ]] && break; sleep 0.1; done
  [[ $(registry) == *array* ]] || fail "the accessibility registry did not start"

  # Speech goes to a sound server of the test's own, playing into a null sink.
  HOME=$out/pulse PULSE_RUNTIME_PATH=$out/pulse/run pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --use-pid-file=no -F /dev/null \
    --load="module-native-protocol-unix socket=$out/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=speech" >"$out/pulse.log" 2>&1 &
  track $!
  for _ in $(seq 100); do [[ -S $out/pulse/native ]] && break; sleep 0.1; done
  [[ -S $out/pulse/native ]] || fail "the sound server did not start"
  export PULSE_SERVER=unix:$out/pulse/native

  # speech-dispatcher in the foreground on a socket of this run. Orca is told that socket, and
  # its speech library may not start a server of its own (SPEECHD_CMD): such a server forks
  # away from the test, outlives it, and is what a later run on the same socket would talk to.
  speech-dispatcher --run-single --timeout 0 --log-dir "$out/speechd" \
    --socket-path "$out/speechd.sock" --pid-file "$out/speechd.pid" \
    >"$out/speechd.out" 2>&1 &
  track $!
  for _ in $(seq 100); do [[ -S $out/speechd.sock ]] && break; sleep 0.1; done
  [[ -S $out/speechd.sock ]] || fail "speech-dispatcher did not start"
  export SPEECHD_ADDRESS=unix_socket:$out/speechd.sock SPEECHD_CMD=/bin/false

  # Orca, its braille off (there is no display to find), in a PID namespace of its own where it
  # can: Orca will not start while it sees another Orca of the same user, and other runs may
  # have one on this machine.
  local orca=(orca --user-prefs "$out/orca" -d braille -d braille-monitor -d main-window
              -d splash-window --debug-file "$out/orca.log")
  mark orca "Orca starts"
  if [[ -n $UNSHARE ]]; then
    unshare --pid --fork --mount-proc --kill-child=TERM "${orca[@]}" >"$out/orca.out" 2>&1 &
  else
    "${orca[@]}" >"$out/orca.out" 2>&1 &
  fi
  local orca_pid=$!
  track $orca_pid
  # Orca's own process (under unshare, its child).
  orca_process() {
    [[ -n $UNSHARE ]] && ps -o pid= --ppid "$orca_pid" 2>/dev/null | head -n 1 || echo "$orca_pid"
  }
  # Orca writes its debug log through a buffer: what a hung Orca logged last may never reach the
  # file. SIGABRT has it write where each of its threads is, and ends it.
  orca_hung() {
    local pid
    pid=$(orca_process)
    [[ -n $pid ]] && kill -ABRT "$pid" 2>/dev/null && sleep 1
    cat "$out/orca.out" >&2
    echo "--- the end of Orca's debug log:" >&2
    tail -n 60 "$out/orca.log" >&2
    fail "$1"
  }
  # Orca listens once its keystroke listener is registered with the accessibility registry
  # (Orca 43). Orca 45 and later take the keys through a device of their own, not the
  # registry: there Orca is listening once it shows as an application on the accessibility
  # bus, which it does as its event loop starts; it is given two seconds more for its key grabs.
  orca_on_the_bus() {
    "$python" -c 'import sys, pyatspi
desktop = pyatspi.Registry.getDesktop(0)
sys.exit(0 if any(app is not None and app.name == "orca" for app in desktop) else 1)' 2>/dev/null
  }
  local listening='' t0 polls=0
  t0=$(date +%s.%N)
  for _ in $(seq 300); do
    if [[ $(registry) == *"object path"* ]]; then
      listening=yes
      break
    fi
    if (( orca_major >= 45 && ++polls % 5 == 0 )) && orca_on_the_bus; then
      listening=yes
      sleep 2
      break
    fi
    kill -0 "$orca_pid" 2>/dev/null || break
    sleep 0.1
  done
  LC_ALL=C awk -v a="$t0" -v b="$(date +%s.%N)" \
    'BEGIN { printf "   Orca listening after %.1f s\n", b - a }'
  [[ -n $listening ]] || orca_hung "Orca did not start listening for keys within 30 s"
  sleep 1

  # The game, from its copy of the run folder, with a home of its own.
  mark rules "the game starts: its rules come first"
  rm -rf "$out/game"
  cp -r "$GAME" "$out/game"
  rm -f "$out/game/Glimmet.ini"
  mkdir -p "$out/game-home"
  (cd "$out/game" && HOME=$out/game-home XDG_CONFIG_HOME=$out/game-home/.config \
     QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb exec ./glimmet) \
    >"$out/game.log" 2>&1 &
  local game=$!
  track $game
  window() {
    local id
    for _ in $(seq "${2:-100}"); do
      id=$(xdotool search --all --onlyvisible --pid "$game" --name "$1" 2>/dev/null | head -n 1 ||
           true)
      [[ -n $id ]] && { echo "$id"; return 0; }
      kill -0 "$game" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  window . 200 >/dev/null || fail "no window of the game appeared"
  sleep 3
  key() { mark "$1" "$2"; xdotool key "${@:3}"; }

  key settings "Return closes the rules" Return
  sleep 2.5
  local i
  for (( i = 1; i <= tab_presses; i++ )); do
    key tab "Tab ($i)" Tab
    sleep 1.2
  done

  key setup "Alt+O starts the key set-up" alt+o
  sleep 1.5
  for k in a b c d e; do
    key setup "$k" "$k"
    sleep 1.5
  done

  key music "Alt+H (music off)" alt+h
  sleep 1.5
  key music "Alt+H (music on)" alt+h
  sleep 1.5

  key start "Return starts a game" Return
  sleep 3
  for (( i = 1; i <= 6; i++ )); do
    key play "c (down)" c
    sleep 1
  done

  key end "Escape ends the game" Escape
  # The game-over message stays 5 s; then a record asks for a name.
  sleep 6
  if window "^$title\$" 40 >/dev/null; then
    sleep 1
    mark name "the name dialog: Eva, Return"
    xdotool type --delay 100 Eva
    sleep 0.5
    xdotool key Return
    sleep 2
  else
    mark name "(no name dialog)"
  fi

  key farewell "Escape closes the game" Escape
  echo "$marked" >"$out/last-key"
  # Orca handles a signal only as its next accessibility event comes, and none comes once the
  # game has gone: it is told to stop while the farewell is up, and stops as the game ends.
  sleep 1
  mark stop "Orca is told to stop (SIGTERM) and the game ends"
  kill -TERM "$(orca_process)" 2>/dev/null || true
  local game_ended=
  for _ in $(seq 100); do kill -0 "$game" 2>/dev/null || { game_ended=yes; break; }; sleep 0.1; done
  for _ in $(seq 100); do kill -0 "$orca_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$orca_pid" 2>/dev/null && orca_hung "Orca did not end within 10 s of SIGTERM"
  [[ -n $game_ended ]] || fail "the game did not end within 10 s of the farewell"
  return 0
}

if [[ ${1:-} == --scenario ]]; then
  scenario "$2"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
run_dir=$(cd "$1" && pwd)
transcript=${2:-}

skip() { echo "SKIP: $1 (tools/deps.sh installs it)"; exit 77; }
for tool in orca speech-dispatcher espeak-ng openbox Xvfb xdotool dbus-run-session dbus-send \
            pulseaudio localedef; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
[[ -n $launcher ]] || skip "at-spi-bus-launcher (at-spi2-core) is missing"
[[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ]] ||
  skip "speech-dispatcher's espeak-ng module (speech-dispatcher-espeak-ng) is missing"
for source in cs_CZ en_US; do
  [[ -f /usr/share/i18n/locales/$source ]] || skip "the $source locale source (locales) is missing"
done
[[ -f /usr/share/i18n/charmaps/UTF-8.gz || -f /usr/share/i18n/charmaps/UTF-8 ]] ||
  skip "the UTF-8 charmap (locales) is missing"
"$python" -c 'import gi; gi.require_version("Gio", "2.0"); from gi.repository import Gio' \
  2>/dev/null || skip "python3-gi is missing"
[[ -x $run_dir/glimmet ]] || { echo "FAIL: no game in $run_dir" >&2; exit 1; }

# Orca refuses to start beside another Orca of the same user; in a PID namespace it sees none.
UNSHARE=
if unshare --pid --fork --mount-proc --kill-child=TERM true 2>/dev/null; then
  UNSHARE=yes
elif pgrep -u "$(id -u)" -x orca >/dev/null; then
  echo "SKIP: another Orca of this user is running, and no PID namespace can be had for ours"
  exit 77
fi

work=$(mktemp -d /tmp/glimmet-orca.XXXXXX)
export WORK=$work
xvfb=
wm=
cleanup() {
  local pid
  # Whatever a run started and did not end itself (it was killed): the newest first.
  if [[ -f $work/pids ]]; then
    for pid in $(tac "$work/pids"); do ours "$pid" && kill -KILL "$pid" 2>/dev/null || true; done
  fi
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  if [[ -n ${ORCA_SPEECH_KEEP:-} ]]; then
    echo "kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The two locales, made from their sources: Orca and the game need them installed otherwise.
mkdir -p "$work/locale"
for locale in cs_CZ en_US; do
  localedef -i "$locale" -f UTF-8 "$work/locale/$locale.UTF-8" >"$work/localedef.log" 2>&1 || true
  [[ -f $work/locale/$locale.UTF-8/LC_CTYPE ]] ||
    { cat "$work/localedef.log" >&2; echo "FAIL: localedef made no $locale.UTF-8" >&2; exit 1; }
done

# shellcheck source=../../tools/own-xvfb.sh
source "$here/../../tools/own-xvfb.sh"
own_xvfb 270 280 "$work/xvfb.log" || { echo "FAIL: no Xvfb could start" >&2; exit 1; }
export DISPLAY=:$n
unset WAYLAND_DISPLAY QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS \
      SPEECHD_ADDRESS SPEECHD_SOCKET PULSE_SERVER GSETTINGS_BACKEND LANGUAGE LC_ALL LC_MESSAGES
mkdir -p "$work/openbox-home"
HOME=$work/openbox-home XDG_CONFIG_HOME=$work/openbox-home/.config openbox \
  >"$work/openbox.log" 2>&1 &
wm=$!
sleep 1

export GAME=$run_dir LOCPATH=$work/locale UNSHARE
# Whether a run left a process behind (each is ended, by pid).
left_running() {
  local proc pid left=0
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    ours "$pid" || continue
    echo "FAIL: left running: $pid $(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)"
    kill -KILL "$pid" 2>/dev/null || true
    left=1
  done
  return $left
}
run_all() {
  local status=0 lang expected t0 args phrase
  echo "Orca $(orca --version 2>/dev/null | tail -n 1), speech-dispatcher" \
       "$(speech-dispatcher -v 2>/dev/null | head -n 1 | awk '{print $NF}'), display :$n"
  for lang in ${ORCA_SPEECH_LANGUAGES:-cs en}; do
    case $lang in
      cs) echo "== Czech (LANG=cs_CZ.UTF-8)"; expected=("${expected_cs[@]}") ;;
      en) echo "== English (LANG=en_US.UTF-8, LANGUAGE=en)"; expected=("${expected_en[@]}") ;;
    esac
    t0=$(date +%s)
    # A home and runtime folder of the run's own for all it starts, the D-Bus session's own
    # services too: none may write the settings of whoever runs the test.
    local out=$work/$lang
    mkdir -p "$out"/{home,orca,speechd,pulse}
    mkdir -m 0700 "$out/xdg"
    (
      if [[ $lang == cs ]]; then
        export LANG=cs_CZ.UTF-8
      else
        export LANG=en_US.UTF-8 LANGUAGE=en
      fi
      export HOME=$out/home XDG_RUNTIME_DIR=$out/xdg XDG_CONFIG_HOME=$out/home/.config \
             XDG_DATA_HOME=$out/home/.local/share XDG_CACHE_HOME=$out/home/.cache \
             GSETTINGS_BACKEND=memory ORCA_SPEECH_RUN=$out
      exec dbus-run-session -- "$self" --scenario "$lang"
    ) >"$out.out" 2>&1 &
    echo $! >>"$work/pids"
    wait $! || { status=1; echo "FAIL: the $lang run ended with an error"; }
    grep -v 'Failed to set fd limit\|org.a11y.Bus' "$out.out" || true
    echo "   ($(( $(date +%s) - t0 )) s)"
    left_running || status=1
    if [[ ! -s $work/$lang/orca.log || ! -s $work/$lang/marks ]]; then
      echo "FAIL: the $lang run left no Orca log"
      status=1
      continue
    fi
    args=(--log "$work/$lang/orca.log" --marks "$work/$lang/marks")
    [[ -s $work/$lang/last-key ]] && args+=(--last-key "$(cat "$work/$lang/last-key")")
    for phrase in "${expected[@]}"; do args+=(--expect "$phrase"); done
    "$python" "$here/orca_transcript.py" "${args[@]}" || status=1
  done
  echo
  [[ $status -eq 0 ]] && echo "all expected speech heard" || echo "FAIL: see MISSING and FAIL above"
  return $status
}
status=0
run_all 2>&1 | tee "$work/transcript" || status=$?
[[ -n $transcript ]] && cp "$work/transcript" "$transcript"
exit $status
