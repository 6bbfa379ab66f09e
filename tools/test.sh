#!/usr/bin/env bash
# Sets up what is missing and runs every check headless:
#   0. the licence and copyright of every file (reuse lint, through tools/spdx-headers.sh --lint);
#   1. each fuzz target for a short while (FUZZ_SECONDS, default 60), after the inputs that once
#      made one fail (tools/fuzz.sh, build-fuzz/);
#   2. the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (the "asan" preset, build-asan/);
#   3. the whole test suite in the normal build (build/), whose summary closes the output.
# Every build treats a compiler warning as an error.
#
#   tools/test.sh [STEP...]   steps: licence, fuzz, asan, suite (the four above, the default),
#                             and build (configure and build build/ only)
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
steps=("$@")
[[ ${#steps[@]} -gt 0 ]] || steps=(licence fuzz asan suite)

build_normal() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build build -j"$(nproc)"
}

for step in "${steps[@]}"; do
  case $step in
    licence)
      echo "== licence and copyright of every file (reuse lint)"
      tools/spdx-headers.sh --lint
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
      echo "unknown step: $step (licence, fuzz, asan, suite, build)" >&2
      exit 2
      ;;
  esac
done
