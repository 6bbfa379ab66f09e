#!/usr/bin/env bash
# The source release holds exactly the files git tracks: a clone of the checkout is given files
# git does not track (an .env, a Glimmet.ini of a game played in the tree, a log, a build folder
# by another name), configured, and its package_source target run; the tarball's files must be
# the clone's `git ls-files`, each with its content and its executable bit.
#
#   tests/storage/source-release.sh SOURCE
#
# Exit 0 when they are, 1 when not, 77 when SOURCE is not a git checkout or git is missing.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
source=$(cd "${1:?usage: source-release.sh SOURCE}" && pwd)
command -v git >/dev/null || { echo "SKIP: git is missing"; exit 77; }
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || { echo "SKIP: $source is not a git checkout"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/glimmet-source-release.XXXXXX)
trap 'rm -rf "$work"' EXIT
git clone --quiet --no-hardlinks "$source" "$work/tree"
cd "$work/tree"
printf 'SECRET=1\n' >.env
head -c 59 /dev/zero >Glimmet.ini
printf 'a log\n' >tools/run.log
mkdir -p out-of-tree && printf 'x\n' >out-of-tree/made.o
cmake -S . -B "$work/build" -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure"; }
cmake --build "$work/build" --target package_source >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "package_source"; }
tarball=$(ls "$work"/build/glimmet-*.tar.gz)
mkdir "$work/unpacked"
tar -C "$work/unpacked" -xzf "$tarball"
top=$(basename "$tarball" .tar.gz)
(cd "$work/unpacked/$top" && find . -type f -printf '%P\n' | sort) >"$work/released"
git ls-files | sort >"$work/tracked"
diff "$work/tracked" "$work/released" || fail "the tarball's files are not the tracked ones"
while IFS= read -r file; do
  cmp -s "$file" "$work/unpacked/$top/$file" || fail "$file differs in the tarball"
  mode=$([[ -x $file ]] && echo executable || echo plain)
  released=$([[ -x $work/unpacked/$top/$file ]] && echo executable || echo plain)
  [[ $mode == "$released" ]] || fail "$file is $mode in the tree, $released in the tarball"
done <"$work/tracked"
echo "the tarball holds the $(wc -l <"$work/tracked") tracked files and nothing else"
