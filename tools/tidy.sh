#!/usr/bin/env bash
# The game's sources through clang-tidy (.clang-tidy: likely bugs, needless copies, a limit on
# how hard a function is to follow), with the compile commands of the normal build (build/,
# configured when missing). Any finding fails.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."
# Each release adds checks of its own: the tree is kept clean for clang-tidy 14 (Debian 12's);
# another major version says so and passes.
checked_major=14
tidy=$(command -v clang-tidy-$checked_major || command -v clang-tidy || true)
if [[ -z $tidy ]]; then
  echo "clang-tidy is not installed (tools/deps.sh installs it)" >&2
  exit 77
fi
major=$("$tidy" --version | grep -oE 'version [0-9]+' | grep -oE '[0-9]+')
if [[ $major != "$checked_major" ]]; then
  echo "clang-tidy check skipped: version $major has other checks than $checked_major, which the tree is kept clean for"
  exit 0
fi
[[ -f build/compile_commands.json ]] ||
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
# The generated sources (forms, moc) must exist for the compile commands to hold.
cmake --build build -j"$(nproc)" >/dev/null
mapfile -t sources < <(git ls-files 'core/*.cpp' 'game/*.cpp' 'storage/*.cpp' 'pictures/*.cpp' \
  'audio/*.cpp' 'platform/*.cpp' 'rtf/*.cpp' 'ui/*.cpp' 'app/*.cpp' | grep -vE '/(tests|bench|fuzz|tools)/')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 2 "$tidy" -p build --quiet >"$log" 2>&1; then
  echo "clang-tidy: ${#sources[@]} sources, no finding"
else
  grep -E 'error:|warning:' "$log" | sort -u
  echo "clang-tidy found the above in the game's sources" >&2
  exit 1
fi
