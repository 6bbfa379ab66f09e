#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any is missing.
# Runs apt-get itself as root, through sudo when it may, and otherwise only says what is missing.
#   tools/deps.sh          what play and test need (test also builds with clang for fuzzing)
#   tools/deps.sh bench    that and what tools/bench.sh needs besides (a sound server to play to)
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland libgl-dev
  qt6-tools-dev qt6-l10n-tools
  libxkbcommon-dev libxkbcommon-x11-dev libwayland-dev xkb-data
  qt6-translations-l10n
  zlib1g-dev
  libfluidsynth-dev timgm6mb-soundfont
  fonts-liberation2 fonts-dejavu-core
  libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick time weston
  dbus dbus-x11 at-spi2-core python3-pyatspi
  desktop-file-utils appstream dpkg-dev fakeroot file
  clang libclang-rt-14-dev
)
if [[ ${1:-} == bench ]]; then
  packages+=(libx11-dev pulseaudio)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  run=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  run=(sudo)
else
  echo "Missing Debian packages (install them as root): ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -qq || true
"${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
