#!/usr/bin/env bash
# The real game as a screen reader sees it: under an Xvfb of its own and a private D-Bus session
# with the accessibility bus, tests/app/atspi_check.py reads the game's accessible tree over
# AT-SPI and listens to its events while it drives the game with xdotool.
#
#   tests/app/accessibility-atspi.sh RUN_DIR [LOG]
#
# RUN_DIR is the game's run folder (copied, so the game writes its settings into the copy); LOG,
# when given, receives what the check printed. Exit 0 when every check passes, 1 on a failure, 77
# when Xvfb, xdotool, D-Bus, the AT-SPI bus or pyatspi is missing (tools/deps.sh installs them).
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

run_dir=$1
log=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tools/own-xvfb.sh
source "$here/../../tools/own-xvfb.sh"

skip() { echo "SKIP: $1 (tools/deps.sh installs it)"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is missing"
command -v xdotool >/dev/null || skip "xdotool is missing"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing"
launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && launcher=$candidate && break
done
[[ -n $launcher ]] || skip "at-spi-bus-launcher (at-spi2-core) is missing"
# Debian's own Python, which has the distribution's pyatspi.
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3 || true)
[[ -n $python ]] && "$python" -c 'import pyatspi' 2>/dev/null || skip "pyatspi (python3-pyatspi) is missing"

work=$(mktemp -d /tmp/glimmet-atspi.XXXXXX)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$run_dir" "$work/run"
rm -f "$work/run/Glimmet.ini"

# An X server of our own, on the first free display of :130 to :139.
own_xvfb 130 140 "$work/xvfb.log" || xvfb=
[[ -n $xvfb ]] || { echo "FAIL: no Xvfb could start" >&2; exit 1; }

export DISPLAY=:$n
export XDG_RUNTIME_DIR=$work/xdg
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
status=0
dbus-run-session -- "$python" "$here/atspi_check.py" --launcher "$launcher" \
    --game "$work/run/glimmet" >"$work/check.log" 2>&1 || status=$?
cat "$work/check.log"
[[ -n $log ]] && cp "$work/check.log" "$log"
exit $status
