#!/usr/bin/env bash
# Renders the game's manual page as man shows it on an 80-column terminal and fails on any
# warning troff or man gives (an undefined macro, a line that cannot be broken or adjusted, a bad
# escape), on a value CMake left unfilled, and when lexgrog (which makes man's index, apropos and
# whatis) cannot read its NAME line.
#
#   tests/storage/man-page.sh PAGE     PAGE is the configured page (<build>/packaging/glimmet.6)
#
# Exit 0 when it renders clean, 1 on a warning or a failure, 77 when man or lexgrog is missing.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

page=${1:?usage: man-page.sh PAGE}
for tool in man lexgrog; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (Debian package man-db)"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ -s $page ]] || fail "$page is missing or empty"
! grep -n '@[A-Z_]*@' "$page" || fail "values CMake did not fill in"

# man-db's sandbox cannot start in every container the suite runs in; the page is our own.
export MAN_DISABLE_SECCOMP=1 LC_ALL=C.UTF-8 MANWIDTH=80
rendered=$(mktemp)
trap 'rm -f "$rendered"' EXIT
warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >"$rendered") || fail "man -l: $warnings"
[[ -z $warnings ]] || fail "man --warnings -l $page:"$'\n'"$warnings"
grep -q '^NAME' "$rendered" || fail "the rendered page has no NAME section"
head -n 8 "$rendered"

index=$(lexgrog "$page") || fail "lexgrog cannot parse $page: $index"
echo "$index"
[[ $index == *': "glimmet - '?*'"' ]] || fail "lexgrog: no name and description in '$index'"
echo "manual page renders without warnings"
