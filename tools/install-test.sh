#!/usr/bin/env bash
# Installs the game like a desktop game and plays its first starts as an ordinary user.
#
#   tools/install-test.sh [BUILD]        installs BUILD (default build) into a temporary prefix
#   tools/install-test.sh --deb [BUILD]  builds the Debian package in BUILD, installs it with apt,
#                                        runs the same starts, and purges it again (as root)
#
# Checks: the install layout (the executable games/glimmet, the files of the run folder it reads
# in share/games/glimmet, its two modules in lib/games/glimmet, the icons, the menu entry and the
# AppStream metadata, the last two clean under desktop-file-validate and appstreamcli); then,
# under an Xvfb of its own, as an ordinary user with a home of its own (nobody when run as root):
#   1. a first start from the PATH shows the rules; closed with Escape, it leaves the 59-byte
#      first-run record in ~/.local/share/Glimmet/Glimmet.ini and nothing in the install; on an
#      English desktop (LANGUAGE=en) it shows the English rules and leaves the same bytes;
#   2. a second start finds that file (no rules), and a record put into it survives the start
#      and a close by SIGTERM;
#   3. (temporary prefix only) with the whole install made writable for the player, the game
#      still keeps its file in the player's data folder and writes nothing into the install;
#   4. (as root) root's own start leaves its file in root's data folder, nothing in the install.
# Exit 0 when all hold, 1 on a failure, 77 when a tool it needs is missing.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

# shellcheck source=own-xvfb.sh
source "$(dirname "$0")/own-xvfb.sh"

deb=0
if [[ ${1:-} == --deb ]]; then
  deb=1
  shift
fi
build=$(cd "${1:-build}" && pwd)

fail() {
  echo "FAIL: $*" >&2
  [[ -s ${work:-}/game.log ]] && { echo "-- the game's output:" >&2; cat "$work/game.log" >&2; }
  if [[ -n ${game:-} ]] && kill -0 "$game" 2>/dev/null; then
    # What the game was doing, and what the display holds.
    echo "-- the game's processes:" >&2
    ps -o pid,stat,wchan:32,etime,time,args --ppid "$game" -p "$game" >&2 || true
    for task in /proc/"$game"/task/*; do
      echo "   thread ${task##*/}: $(cat "$task/comm" 2>/dev/null) $(cat "$task/wchan" 2>/dev/null)" >&2
    done
    echo "-- windows on $DISPLAY:" >&2
    for id in $(xdotool search --name '' 2>/dev/null | head -n 40); do
      echo "   $id $(xdotool getwindowname "$id" 2>/dev/null)" >&2
    done
  fi
  exit 1
}
step() { echo "== $*"; }

needed=(Xvfb xdotool desktop-file-validate appstreamcli)
(( deb )) && needed+=(cpack apt-get dpkg)
(( deb )) || needed+=(cmake)
[[ $(id -u) -eq 0 ]] && needed+=(setpriv)
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (tools/deps.sh installs it)"; exit 77; }
done
if (( deb )) && [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: installing the package needs root"; exit 77
fi
[[ -x $build/run/glimmet ]] || fail "$build/run/glimmet is not built"

work=$(mktemp -d /tmp/glimmet-install.XXXXXX)
chmod 755 "$work"
game=
xvfb=
installed_package=0
cleanup() {
  # A game that does not end on SIGTERM (one held before its window) must not outlive the test.
  if [[ -n $game ]] && kill "$game" 2>/dev/null; then
    timeout 5 tail --pid="$game" -f /dev/null 2>/dev/null || kill -KILL "$game" 2>/dev/null || true
  fi
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  if (( installed_package )); then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq glimmet >/dev/null 2>&1 || true
  fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- Install --------------------------------------------------------------------------------

if (( deb )); then
  step "cpack -G DEB"
  (cd "$build" && rm -f glimmet_*.deb && cpack -G DEB >"$work/cpack.log" 2>&1) \
    || { cat "$work/cpack.log"; fail "cpack"; }
  package=$(ls "$build"/glimmet_*.deb)
  dpkg-deb --field "$package" Package Version Architecture Depends Recommends
  step "apt install $package"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt install"; }
  installed_package=1
  prefix=/usr
else
  step "cmake --install into a temporary prefix"
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install"
fi
lib=$prefix/lib/games/glimmet
data=$prefix/share/games/glimmet
share=$prefix/share
# The install's own folders: nothing below them may change while the game runs.
installed=("$prefix/games/glimmet" "$data" "$lib")

step "layout"
[[ -f $prefix/games/glimmet && ! -L $prefix/games/glimmet && -x $prefix/games/glimmet ]] \
  || fail "games/glimmet is not an executable file"
expected_data=$(cd "$build/run" && ls -A | grep -vx -e 'Glimmet.ini' -e glimmet -e 'lib.*\.so' | sort)
[[ $(ls -A "$data" | sort) == "$expected_data" ]] \
  || fail "share/games/glimmet holds $(ls -A "$data" | xargs), not the run folder's $(echo $expected_data)"
expected_modules=$(cd "$build/run" && ls -A | grep -x 'lib.*\.so' | sort)
[[ $(ls -A "$lib" | sort) == "$expected_modules" ]] \
  || fail "lib/games/glimmet holds $(ls -A "$lib" | xargs), not $(echo $expected_modules)"
for size in 16 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/glimmet.png
  file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon"
done
desktop=$share/applications/glimmet.desktop
# The metadata that launches the menu entry (other programs' lie beside it under /usr).
metainfo=$(grep -l '<launchable type="desktop-id">glimmet.desktop</launchable>' \
             "$share"/metainfo/*.xml 2>/dev/null || true)
[[ -n $metainfo && $(wc -l <<<"$metainfo") -eq 1 ]] || fail "AppStream metadata: '$metainfo'"
grep -qx 'Categories=Game;BlocksGame;' "$desktop" || fail "categories of $desktop"

step "desktop-file-validate $desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
# An error or a warning fails; the informational and pedantic hints are shown but vary between
# AppStream's versions (0.16 calls <developer> an unknown tag, 1.0 wants it).
step "appstreamcli validate --no-net --pedantic $metainfo"
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $out"
echo "$out"
! grep -q '^[EW]:' <<<"$out" || fail "appstreamcli reports errors or warnings"

snapshot() {
  find "${installed[@]}" -printf '%p %y %m %s %T@\n' | sort
  find "${installed[@]}" -type f -exec sha256sum {} + | sort
}

# --- The player ------------------------------------------------------------------------------

home=$work/home
runtime=$work/runtime
mkdir -p "$home" "$runtime"
chmod 700 "$runtime"
if [[ $(id -u) -eq 0 ]]; then
  chown 65534:65534 "$home" "$runtime"
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
else
  # Permission bits do stop an ordinary user: the installed folders are made what they would be.
  chmod -R a-w "${installed[@]}"
  as_player=()
fi
user_ini=$home/.local/share/Glimmet/Glimmet.ini
snapshot >"$work/install-before"

# An X server of our own, on the first free display from :170.
own_xvfb 170 200 "$work/xvfb.log" || xvfb=
[[ -n $xvfb ]] || fail "no Xvfb could start"
export DISPLAY=:$n

# Any arguments are further variables of the player's environment.
start_game() {
  # A session bus that is not there: with no address at all, libdbus would start one itself
  # (dbus-launch --autolaunch), forking from Qt's D-Bus thread, and that child was once seen stuck
  # on a lock the fork had copied, holding the game before its first window for good.
  "${as_player[@]}" env -i PATH="$prefix/games:/usr/bin:/bin" HOME="$home" DISPLAY="$DISPLAY" \
    XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/no-session-bus" "$@" \
    glimmet >>"$work/game.log" 2>&1 &
  game=$!
}
# Waits for a visible window whose title matches; prints its id. Searched again and again rather
# than with --sync: a window that goes away while xdotool reads it (the rules window closing)
# ends xdotool with an X error, which would end the wait at once.
window() {
  local deadline=$(( SECONDS + 60 )) id
  while (( SECONDS < deadline )); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
}
# Waits for the game to end by itself; returns its exit code.
game_ends() {
  timeout 30 tail --pid="$game" -f /dev/null || fail "the game did not end"
  local code=0
  wait "$game" || code=$?
  game=
  return $code
}
hex_of() { od -An -tx1 -v "$1" | tr -d ' \n'; }

zeros() { printf '00%.0s' $(seq "$1"); }
# The five keys, Difficulty, ColorCount, ColumnCount, ClassicMode, ExtendedPieces, BestScore and
# BestName, as a first run closed without a game leaves them.
first_run_record=$(tr -d ' ' <<<"64000000 66000000 60000000 65000000 61000000 05000000 03000000 09000000
  01 00 00000000 00$(zeros 20)" | tr -d '\n')
# Difficulty 7 and the record 4321 held by "Eva".
kept_record=$(tr -d ' ' <<<"64000000 66000000 60000000 65000000 61000000 07000000 03000000 09000000
  01 00 e1100000 03457661$(zeros 17)" | tr -d '\n')
[[ ${#first_run_record} -eq 118 && ${#kept_record} -eq 118 ]] || fail "the test's own records"

# A first start: the rules window of that title, Enter closes it, Escape closes the game, which
# leaves the first run's record and nothing else changed. The arguments go to start_game.
first_start() {
  local title=$1
  shift
  start_game "$@"
  rules=$(window "$title")
  [[ -n $rules ]] || fail "no rules window \"$title\" at the first start"
  xdotool windowfocus --sync "$rules" key Return
  main=$(window '^Glimmet$')
  [[ -n $main ]] || fail "no main window"
  sleep 0.5
  xdotool windowfocus --sync "$main" key Escape
  game_ends || fail "the game ended with code $?"
  [[ -f $user_ini ]] || fail "no $user_ini"
  [[ $(stat -c %s "$user_ini") -eq 59 ]] || fail "$user_ini has $(stat -c %s "$user_ini") bytes"
  [[ $(hex_of "$user_ini") == "$first_run_record" ]] || fail "record $(hex_of "$user_ini")"
  snapshot | diff "$work/install-before" - || fail "the install folder changed"
}

step "1. first start through the launcher, closed with Escape"
first_start '^Pravidla hry'
[[ $(stat -c %a "$home/.local/share/Glimmet") == 700 ]] || fail "the data folder is not private"
echo "   $user_ini: 59 bytes, the first-run record; install folder unchanged"

step "1b. the same first start on an English desktop"
rm "$user_ini"
first_start '^Game rules' LANGUAGE=en
echo "   English rules; the same 59 bytes"

step "2. second start finds the file; a record in it survives a close by SIGTERM"
printf "$(sed 's/../\\x&/g' <<<"$kept_record")" >"$user_ini"
start_game
main=$(window '^Glimmet$')
[[ -n $main ]] || fail "no main window at the second start"
[[ -z $(xdotool search --name '^Pravidla hry' 2>/dev/null) ]] || fail "rules shown though the file exists"
sleep 0.5
kill -TERM "$game"
game_ends || fail "the game ended with code $?"
[[ $(hex_of "$user_ini") == "$kept_record" ]] || fail "record after the restart $(hex_of "$user_ini")"
snapshot | diff "$work/install-before" - || fail "the install folder changed"
echo "   record 4321 Eva and difficulty 7 kept; install folder unchanged"

# A start that finds its settings file (no rules) and is closed with Escape.
later_start() {
  start_game "$@"
  main=$(window '^Glimmet$')
  [[ -n $main ]] || fail "no main window"
  [[ -z $(xdotool search --name '^Pravidla hry' 2>/dev/null) ]] \
    || fail "rules shown though the file exists"
  sleep 0.5
  xdotool windowfocus --sync "$main" key Escape
  game_ends || fail "the game ended with code $?"
}

if (( ! deb )); then
  step "3. the whole install writable for the player: still the player's own file"
  if [[ $(id -u) -eq 0 ]]; then chown -R 65534:65534 "$prefix"; else chmod -R u+w "$prefix"; fi
  snapshot >"$work/install-writable"
  later_start
  [[ $(hex_of "$user_ini") == "$kept_record" ]] || fail "the player's file changed"
  snapshot | diff "$work/install-writable" - || fail "the install changed"
  [[ -z $(find "${installed[@]}" -name Glimmet.ini) ]] || fail "a Glimmet.ini in the install"
  echo "   the player's file read and kept; nothing written into the install"
fi

if [[ $(id -u) -eq 0 ]]; then
  step "4. root's own game: root's data folder, nothing in the install"
  snapshot >"$work/install-root"
  root_home=$work/root-home
  mkdir -m 700 "$root_home"
  as_player=()
  home=$root_home
  user_ini=$root_home/.local/share/Glimmet/Glimmet.ini
  first_start '^Pravidla hry'
  [[ -z $(find "${installed[@]}" -name Glimmet.ini) ]] || fail "a Glimmet.ini in the install"
  snapshot | diff "$work/install-root" - || fail "the install changed"
  echo "   $user_ini written; the install unchanged"
fi

if (( deb )); then
  step "apt purge glimmet"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq glimmet >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "apt purge"; }
  installed_package=0
  ! grep -i "warning" "$work/apt.log" || fail "apt purge warned"
  dpkg-query -W -f='${Status}' glimmet 2>/dev/null | grep -q "ok installed" && fail "still installed"
  for gone in /usr/games/glimmet /usr/share/games/glimmet /usr/lib/games/glimmet "$desktop" \
              "$metainfo" /usr/share/icons/hicolor/48x48/apps/glimmet.png; do
    [[ ! -e $gone && ! -L $gone ]] || fail "$gone left after the purge"
  done
  echo "   purged: no file of the package left"
fi
[[ -s $work/game.log ]] && { echo "-- the game's output:"; cat "$work/game.log"; }
echo "install test passed"
