#!/usr/bin/env bash
# The C++ sources in the code's own style (.clang-format):
#
#   tools/format.sh           formats every tracked C++ file in place
#   tools/format.sh --check   lists the files that differ and fails; changes nothing
#
# Each clang-format release breaks some lines its own way: the tree follows clang-format 14
# (Debian 12's). With another major version the check says so and passes, rather than ask for a
# reformatting that the next machine would undo.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."
style_major=14
format=$(command -v clang-format-$style_major || command -v clang-format || true)
if [[ -z $format ]]; then
  echo "clang-format is not installed (tools/deps.sh installs it)" >&2
  exit 77
fi
major=$("$format" --version | grep -oE 'version [0-9]+' | grep -oE '[0-9]+')
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cpp.in')
if [[ ${1:-} == --check ]]; then
  if [[ $major != "$style_major" ]]; then
    echo "format check skipped: clang-format $major breaks lines otherwise than $style_major, which the tree follows"
    exit 0
  fi
  differ=()
  for file in "${files[@]}"; do
    "$format" --style=file "$file" | cmp -s - "$file" || differ+=("$file")
  done
  if [[ ${#differ[@]} -gt 0 ]]; then
    printf 'not in the code'"'"'s style (tools/format.sh formats them):\n'
    printf '  %s\n' "${differ[@]}"
    exit 1
  fi
  echo "all ${#files[@]} C++ files in the code's style"
else
  "$format" --style=file -i "${files[@]}"
fi
