#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each of them for a given time, after replaying every input that once made
# one fail (fuzz/regressions/<target>/). Prints one line per target: executions, speed, corpus
# size and findings. Exits non-zero when any target failed.
#
#   tools/fuzz.sh [seconds per target, default 60] [target...]
#
# Targets: settings, zcb, bitmap, rtf, midi, soundfont (all by default). They run side by side, as many at
# once as there are cores. The corpus a run grows is kept in build-fuzz/corpus/<target>/ and
# seeds the next run; fuzz/corpus/<target>/ holds the seeds kept in the repository, and the
# game's own pictures, tunes and rules text join them from build/run/ when a build is there.
# A failing input is written to build-fuzz/findings/<target>/; keep it as a regression by
# copying it to fuzz/regressions/<target>/ once the reader is fixed. The RTF reader keeps its
# seeds and regressions beside it instead, in rtf/fuzz/corpus/ and rtf/fuzz/regressions/.
#
# SPDX-FileCopyrightText: 2026 Glimmet developers
# SPDX-License-Identifier: GPL-2.0-or-later
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(settings zcb bitmap rtf midi soundfont)
jobs=${FUZZ_JOBS:-$(nproc)}

mkdir -p build-fuzz
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j"$(nproc)"; } >build-fuzz/build.log 2>&1; then
  tail -n 40 build-fuzz/build.log >&2
  echo "the fuzz targets did not build (build-fuzz/build.log)" >&2
  exit 1
fi

out=build-fuzz
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run=build/run
declare -A assets=(
  [zcb]="$run/Start.zcb $run/Controls.zcb"
  [rtf]="$run/Manual.rtf $run/Manual.en.rtf"
  [midi]="$run/1.mid $run/2.mid $run/3.mid $run/4.mid $run/5.mid $run/6.mid"
)
# The folder of a target's kept seeds and regressions when it is not fuzz/.
declare -A home=(
  [rtf]=rtf/fuzz
)

status=0
fuzz_one() {
  local target=$1
  local exe=$out/fuzz/glimmet_fuzz_$target
  local corpus=$out/corpus/$target findings=$out/findings/$target log=$out/logs/$target.log
  local seeds=fuzz/corpus/$target kept=fuzz/regressions/$target
  if [[ -n ${home[$target]:-} ]]; then
    seeds=${home[$target]}/corpus
    kept=${home[$target]}/regressions
  fi
  mkdir -p "$corpus" "$findings" "$out/logs"
  for asset in ${assets[$target]:-}; do
    [[ -f $asset ]] && cp -n "$asset" "$corpus/" || true
  done
  : >"$log"
  # The inputs that once failed come first; each is run once.
  local regressions=("$kept"/*)
  if [[ -e ${regressions[0]} ]]; then
    if ! "$exe" -runs=1 "${regressions[@]}" >>"$log" 2>&1; then
      echo "$target: a kept regression input fails again" >>"$log"
      return 1
    fi
  fi
  "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$seeds" >>"$log" 2>&1
}

for target in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do
    wait -n || true
  done
  rm -f "$out/logs/$target.status"
  ( result=0; fuzz_one "$target" || result=$?; echo $result >"$out/logs/$target.status" ) &
done
wait

printf '%-9s %8s %12s %9s %8s  %s\n' target seconds executions "exec/s" corpus findings
for target in "${targets[@]}"; do
  result=$(cat "$out/logs/$target.status" 2>/dev/null || echo 1)
  log=$out/logs/$target.log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' | tail -1 || true)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' | tail -1 || true)
  corpus=$(find "$out/corpus/$target" -type f 2>/dev/null | wc -l)
  if [[ $result -eq 0 ]]; then
    found=none
  else
    status=1
    found="FAILED (exit $result): $(grep -m1 -E 'ERROR: |runtime error|regression|deadly signal' "$log" 2>/dev/null || echo "see $log")"
  fi
  printf '%-9s %8s %12s %9s %8s  %s\n' "$target" "$seconds" "${runs:-?}" "${speed:-?}" "$corpus" "$found"
done
exit $status
