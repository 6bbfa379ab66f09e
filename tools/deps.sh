#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any is missing.
# Runs apt-get itself as root, through sudo when it may, and otherwise only says what is missing.
#   tools/deps.sh          what play and test need (test also builds with clang for fuzzing)
#   tools/deps.sh bench    the same (tools/bench.sh asks for it by that name)
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

# What the build and the test suite need is the source package's Build-Depends (debian/control),
# read from there: the packaging and the set-up cannot drift apart. Each is named there even where
# another package pulls it in on one release, as what comes along with a package on one Debian
# release may not on the next; of alternatives the first is taken, and debhelper is left to a
# packager.
build_depends() {
  awk '
    /^Build-Depends:/ { field = 1; sub(/^Build-Depends:/, ""); print; next }
    field && /^[ \t]/ { print; next }
    { field = 0 }
  ' "$(dirname "$0")/../debian/control" | tr ',' '\n' | sed -E '
    s/\|.*//; s/\([^)]*\)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/[[:space:]]//g
  ' | grep -v -e '^$' -e '^debhelper-compat$'
}
mapfile -t packages < <(build_depends)
[[ ${#packages[@]} -gt 20 ]] || { echo "tools/deps.sh: no Build-Depends in debian/control" >&2; exit 1; }
# Beside them, what only a developer's machine uses: the benchmarks (Google Benchmark, Xlib for
# the desktop figures, GNU time), the sanitizer and fuzzing builds (clang), the style and the
# licence checks, the Debian packages of tools/install-test.sh --deb (dpkg-dev, fakeroot).
packages+=(
  g++ make
  libbenchmark-dev libx11-dev libxext-dev libxdamage-dev time
  clang clang-format clang-tidy
  reuse dpkg-dev fakeroot
)
if [[ $(id -u) -eq 0 ]]; then
  run=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  run=(false)
fi
export DEBIAN_FRONTEND=noninteractive

# libFuzzer and the sanitizers' runtimes for clang come in a package named after clang's major
# version: the one the "clang" package stands for, as installed or as apt would install it.
clang_major() {
  local v
  v=$(dpkg-query -W -f='${Depends}' clang 2>/dev/null | grep -oE 'clang-[0-9]+' | head -n1 || true)
  [[ -n $v ]] || v=$(apt-cache depends clang 2>/dev/null | grep -oE 'clang-[0-9]+' | head -n1 || true)
  echo "${v#clang-}"
}
updated=
major=$(clang_major)
if [[ -z $major ]] && "${run[@]}" true 2>/dev/null; then
  "${run[@]}" apt-get update -qq || true
  updated=yes
  major=$(clang_major)
fi
if [[ -z $major ]]; then
  echo "tools/deps.sh: apt knows no package clang; cannot tell which libclang-rt-N-dev to install" >&2
  exit 1
fi
packages+=("libclang-rt-$major-dev")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if ! "${run[@]}" true 2>/dev/null; then
  echo "Missing Debian packages (install them as root): ${missing[*]}" >&2
  exit 1
fi
[[ -n $updated ]] || "${run[@]}" apt-get update -qq || true
"${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
