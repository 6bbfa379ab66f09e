#!/usr/bin/env bash
# Builds and tests the game in a minimal Debian root, so that a package this machine happens to
# have cannot hide one the project's scripts forget to name.
#
#   tools/debian-root.sh RELEASE [STEP]
#
# RELEASE is bookworm (Debian 12) or trixie (Debian 13), or its number. STEP is what runs in the
# root after tools/deps.sh has installed what the build needs there:
#   build   configure and build (build/ in the root), with warnings as errors
#   suite   that, then the whole test suite (tools/test.sh suite), the default
#   all     tools/test.sh with every step (fuzz targets, the sanitizer suite, the suite)
#   shell   an interactive shell in the prepared root
#   run CMD ...   that command, in the source folder of the prepared root
#   bare CMD ...  that command in the source folder of the root as debootstrap made it, before
#                 anything is installed (tools/debian-package.sh installs what it needs itself)
#
# The root starts as `debootstrap --variant=minbase` made it: that base is kept in the cache
# folder (GLIMMET_ROOTS, by default /var/cache/glimmet-roots) and made again when missing. Each
# run works in a fresh copy of it (an overlay over the base, or a plain copy where overlays cannot
# be mounted), which is thrown away at the end, so every run installs the packages from nothing.
# Downloaded packages are kept in the cache between runs; the copy of the source tree is the
# tracked files of this checkout as they are now. Needs root (or sudo without a password).
#
# GLIMMET_ROOT_WORK=DIR keeps the copy in DIR instead, with its installed packages and its build
# folders, and takes it up again on the next run: for working on a failure by hand.
# GLIMMET_ROOT_SHARE=DIR is the folder /share of the root (bound, read and write): what a run
# is handed and what it hands back.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

case ${1:-} in
  bookworm|12) release=bookworm ;;
  trixie|13) release=trixie ;;
  *) sed -n '4,16p' "$0" >&2; exit 2 ;;
esac
step=${2:-suite}
case $step in build|suite|all|shell|run|bare) ;; *) echo "unknown step: $step" >&2; exit 2 ;; esac
extra=("${@:3}")

if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    exec sudo -n --preserve-env=GLIMMET_ROOTS,GLIMMET_ROOT_WORK,GLIMMET_ROOT_SHARE,FUZZ_SECONDS "$0" "$@"
  fi
  echo "tools/debian-root.sh needs root (debootstrap, mounts, chroot)" >&2
  exit 1
fi

# The machine's own Debian mirror: the first URI of its apt sources that serves Debian.
mirror() {
  local uri
  uri=$(grep -hs -E '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        grep -v -e security -e '\[.*\]' | sed -E 's/^URIs:[[:space:]]*//; s/^deb[[:space:]]+//' |
        awk '{print $1}' | grep -m1 '/debian/\?$' || true)
  echo "${uri:-http://deb.debian.org/debian}"
}

need() {
  command -v "$1" >/dev/null && return 0
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$2" >/dev/null
}
need debootstrap debootstrap

cache=${GLIMMET_ROOTS:-/var/cache/glimmet-roots}
base=$cache/$release
debs=$cache/$release-debs
mkdir -p "$cache" "$debs"

if [[ ! -e $base/.glimmet-base-complete ]]; then
  echo "== making a minimal $release root in $base"
  rm -rf --one-file-system "$base"
  debootstrap --variant=minbase "$release" "$base" "$(mirror)" >"$cache/$release.log" 2>&1 || {
    tail -n 20 "$cache/$release.log" >&2
    echo "debootstrap failed ($cache/$release.log)" >&2
    exit 1
  }
  rm -f "$base"/var/cache/apt/archives/*.deb
  touch "$base/.glimmet-base-complete"
fi

keep=${GLIMMET_ROOT_WORK:-}
if [[ -n $keep ]]; then
  mkdir -p "$keep"
  work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/var/tmp}/glimmet-$release.XXXXXX")
fi
root=$work/root
mounted=()
cleanup() {
  local i
  [[ -d $work/debs ]] && find "$work/debs" -maxdepth 1 -name '*.deb' \
    -exec sh -c 'ln -f "$1" "$2" 2>/dev/null || cp -f "$1" "$2"' _ {} "$debs/" \; 2>/dev/null
  for (( i = ${#mounted[@]} - 1; i >= 0; i-- )); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  # Nothing of the machine may be mounted below the copy when it is removed.
  if findmnt -rn -o TARGET | grep -q "^$work/"; then
    echo "left $work in place: something is still mounted below it" >&2
  elif [[ -n $keep ]]; then
    echo "kept the root in $work"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$root" "$work/upper" "$work/scratch"
if [[ -e $work/copied ]]; then
  :
elif mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/scratch" "$root" 2>/dev/null; then
  mounted+=("$root")
else
  cp -a "$base/." "$root/"
  touch "$work/copied"
fi

bind() {
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
}
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t sysfs sys "$root/sys" && mounted+=("$root/sys")
bind /dev /dev
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts" 2>/dev/null && mounted+=("$root/dev/pts") ||
  bind /dev/pts /dev/pts
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp" && mounted+=("$root/tmp")
# The packages downloaded before, as this run's own archive (hard links): apt locks its archive,
# and another run of the same release at the same time must not find it locked. What this run
# downloads joins the cache at the end.
mkdir -p "$work/debs/partial"
find "$debs" -maxdepth 1 -name '*.deb' -exec sh -c 'ln -f "$1" "$2" 2>/dev/null || cp -f "$1" "$2"' _ {} "$work/debs/" \;
bind "$work/debs" /var/cache/apt/archives
if [[ -n ${GLIMMET_ROOT_SHARE:-} ]]; then
  bind "$(cd "$GLIMMET_ROOT_SHARE" && pwd)" /share
fi
cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
# Keep the packages apt downloads, for the next run.
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/10glimmet-keep"
# Services are not started inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

# The source tree: the tracked files as they stand in this checkout.
mkdir -p "$root/src"
git -C "$src" ls-files -z --cached --others --exclude-standard |
  (cd "$src" && xargs -0 tar --no-recursion -cf - 2>/dev/null) | tar -C "$root/src" -xf -

echo "== Debian $(cat "$root/etc/debian_version") ($release) in $root"
case $step in
  build) cmd='tools/test.sh build' ;;
  suite) cmd='tools/test.sh suite' ;;
  all) cmd='tools/test.sh' ;;
  shell) cmd='tools/deps.sh; exec bash -i' ;;
  run) cmd='tools/deps.sh >/dev/null && "$@"' ;;
  bare) cmd='"$@"' ;;
esac
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  TERM="${TERM:-dumb}" LANG=C.UTF-8 FUZZ_SECONDS="${FUZZ_SECONDS:-60}" GLIMMET_WERROR=ON \
  bash -c "cd /src && $cmd" bash "${extra[@]}"
