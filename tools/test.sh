#!/usr/bin/env bash
# Sets up what is missing, then runs every check headless, the fast ones first:
#   packages  what the build and the tests need (tools/deps.sh), before any test runs;
#   fast stage:
#     licence  the licence and copyright of every file (reuse lint, tools/spdx-headers.sh --lint),
#              and debian/copyright written from them (tools/debian-copyright.py --check);
#     format   every C++ file in the code's style (tools/format.sh --check);
#     tidy     the game's sources through clang-tidy (tools/tidy.sh);
#     suite    the whole test suite in the normal build (build/);
#   slow stage:
#     asan     the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#              (the "asan" preset, build-asan/);
#     fuzz     each fuzz target for a short while (FUZZ_SECONDS, default 60), after the inputs
#              that once made one fail (tools/fuzz.sh, build-fuzz/).
# Every build treats a compiler warning as an error. A failing step ends the run.
#
#   tools/test.sh [STEP...]   the steps above (all of them, in that order, by default), and
#                             build (configure and build build/ only)
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
steps=("$@")
[[ ${#steps[@]} -gt 0 ]] || steps=(packages licence format tidy suite asan fuzz)
# Packages first, whatever the steps: no test step installs anything.
[[ ${steps[0]} == packages ]] || steps=(packages "${steps[@]}")

build_normal() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build build -j"$(nproc)"
}

for step in "${steps[@]}"; do
  case $step in
    packages)
      echo "== packages the build and the tests need"
      tools/deps.sh
      ;;
    licence)
      echo "== licence and copyright of every file (reuse lint), and debian/copyright of them"
      tools/spdx-headers.sh --lint
      python3 tools/debian-copyright.py --check
      ;;
    format)
      echo "== every C++ file in the code's style"
      tools/format.sh --check
      ;;
    tidy)
      echo "== the game's sources through clang-tidy"
      tools/tidy.sh
      ;;
    fuzz)
      echo "== fuzz targets, ${FUZZ_SECONDS:-60} s each"
      tools/fuzz.sh "${FUZZ_SECONDS:-60}"
      ;;
    asan)
      echo "== test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
      cmake --preset asan >/dev/null
      cmake --build --preset asan -j"$(nproc)"
      ctest --preset asan -j"$jobs"
      ;;
    build)
      echo "== build"
      build_normal
      ;;
    suite)
      echo "== test suite"
      build_normal
      (cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
      ;;
    *)
      echo "unknown step: $step (packages, licence, format, tidy, suite, asan, fuzz, build)" >&2
      exit 2
      ;;
  esac
done
