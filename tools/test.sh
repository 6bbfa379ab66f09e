#!/usr/bin/env bash
# Sets up what is missing and runs every check headless:
#   1. each fuzz target for a short while (FUZZ_SECONDS, default 60), after the inputs that once
#      made one fail (tools/fuzz.sh, build-fuzz/);
#   2. the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (the "asan" preset, build-asan/);
#   3. the whole test suite in the normal build (build/), whose summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

echo "== fuzz targets, ${FUZZ_SECONDS:-60} s each"
tools/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "== test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j"$jobs"

echo "== test suite"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
