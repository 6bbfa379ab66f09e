# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Sourced by the scripts that need an X server of their own (tests, benchmarks).
#
#   own_xvfb FIRST LAST LOG [SCREEN]
#
# Starts Xvfb on the first display from :FIRST below :LAST that no other server holds, and makes
# sure the server that answers there is this one (its lock file holds our pid). Sets xvfb to its
# pid and n to the display number; returns 1 when no display in the range could be had. The
# caller ends the server (kill "$xvfb").
own_xvfb() {
  local first=$1 last=$2 log=$3 screen=${4:-1024x768x24} t
  xvfb=
  for (( n = first; n < last; n++ )); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp >"$log" 2>&1 &
    xvfb=$!
    for (( t = 0; t < 100; t++ )); do
      [[ -S /tmp/.X11-unix/X$n ]] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    if [[ -S /tmp/.X11-unix/X$n ]] && [[ $(tr -d ' ' </tmp/.X$n-lock 2>/dev/null) == "$xvfb" ]]; then
      return 0
    fi
    kill "$xvfb" 2>/dev/null || true
    xvfb=
  done
  return 1
}
