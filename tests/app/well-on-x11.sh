#!/usr/bin/env bash
# Runs the test of the well on the screen under a real X server (an Xvfb of its own, the xcb
# platform), once per scale factor given. There the window's pixels go through the flush to the
# X server, and the test reads them back from the server: what a player's screen shows.
#
#   tests/app/well-on-x11.sh TEST_BINARY SCALE...
#
# Exit 0 when every run passes, 1 on a failure, 77 when Xvfb is missing.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

binary=$1
shift
# shellcheck source=../../tools/own-xvfb.sh
source "$(dirname "$0")/../../tools/own-xvfb.sh"
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is missing (tools/deps.sh installs it)"; exit 77; }

work=$(mktemp -d /tmp/glimmet-well-x11.XXXXXX)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of our own, on the first free display of :140 to :149.
own_xvfb 140 150 "$work/xvfb.log" 1280x1024x24 || xvfb=
[[ -n $xvfb ]] || { echo "FAIL: no Xvfb could start" >&2; exit 1; }

status=0
for scale in "$@"; do
  echo "== QT_SCALE_FACTOR=$scale on :$n"
  DISPLAY=:$n QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$binary" || status=1
done
exit $status
