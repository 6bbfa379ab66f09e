#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any is missing.
# Runs apt-get itself as root, through sudo when it may, and otherwise only says what is missing.
#   tools/deps.sh          what play and test need (test also builds with clang for fuzzing)
#   tools/deps.sh bench    the same (tools/bench.sh asks for it by that name)
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail

# Every package whose headers, libraries or programs the build, the tests or the benchmarks use is
# named here, also where another package already pulls it in on one release: what comes along
# with a package on one Debian release may not on the next.
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland libgl-dev
  qt6-tools-dev qt6-l10n-tools
  libxkbcommon-dev libxkbcommon-x11-dev libwayland-dev xkb-data
  qt6-translations-l10n
  zlib1g-dev libfontconfig-dev libpulse-dev libx11-dev libxext-dev libxdamage-dev
  libfluidsynth-dev timgm6mb-soundfont
  libsdl2-dev
  fonts-liberation2 fonts-dejavu-core
  libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick time weston openbox
  dbus dbus-x11 at-spi2-core python3 python3-gi python3-pyatspi
  orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng locales
  desktop-file-utils appstream dpkg-dev fakeroot file reuse man-db
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber
  clang clang-format clang-tidy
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
