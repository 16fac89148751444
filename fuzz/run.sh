#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60)
# on a scratch copy of its seed corpus, so the seeds in fuzz/corpus stay
# as they are. Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_fields fuzz_free_form fuzz_bank_load)

CXX=clang++ cmake -S . -B build-fuzz -DPELTORI_FUZZ=ON -DPELTORI_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j >/dev/null

for target in "${targets[@]}"; do
  seeds=fuzz/corpus/${target#fuzz_}
  work=$(mktemp -d)
  cp -r "$seeds"/. "$work"/
  echo "== $target for ${seconds}s"
  status=0
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$PWD/build-fuzz/$target-" "$work" >"$work.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)' "$work.log" || true
  [ "$status" -eq 0 ] || tail -n 40 "$work.log"
  rm -f "$work.log"
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    echo "$target failed (status $status); the input is in build-fuzz/$target-*"
    exit 1
  fi
done
