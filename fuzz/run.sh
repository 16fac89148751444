#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for SECONDS
# (default 60) on a scratch copy of its seed corpus, so the seeds in
# fuzz/corpus stay as they are.
#
#   fuzz/run.sh [--jobs N] [--corpus DIR] [SECONDS] [TARGET...]
#
# --jobs N     runs N fuzzing processes of each target at once, each for SECONDS
# --corpus DIR grows each target's corpus in DIR/<target> (made if missing)
#              and keeps it; the seeds are read from fuzz/corpus as well
#
# PELTORI_WERROR=ON in the environment builds them with every warning of the
# project's code an error.
#
# Every run works in a scratch directory (its logs, libFuzzer's fuzz-N.log
# of each process) that is removed at the end, also after a failure or the
# interrupt key. A crash leaves its input in build-fuzz/<target>-crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

usage() {
  echo "usage: fuzz/run.sh [--jobs N] [--corpus DIR] [SECONDS] [TARGET...]" >&2
  exit 2
}
jobs=1
corpus=
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    --corpus) [ $# -ge 2 ] || usage; corpus=$(realpath -m "$2"); shift 2 ;;
    -*) usage ;;
    *) break ;;
  esac
done
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_fields fuzz_written_fields fuzz_free_form fuzz_bank_load fuzz_save_record fuzz_import_table fuzz_namelist)
[[ $jobs =~ ^[1-9][0-9]*$ && $seconds =~ ^[0-9]+$ ]] || usage

CXX=clang++ cmake -S . -B build-fuzz -DPELTORI_FUZZ=ON -DPELTORI_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTORI_WERROR="${PELTORI_WERROR:-OFF}" >/dev/null
cmake --build build-fuzz -j >/dev/null

work=
trap '[ -z "$work" ] || rm -rf "$work"' EXIT
trap 'echo "fuzz/run.sh: interrupted" >&2; exit 130' INT TERM
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  seeds=$source_dir/fuzz/corpus/$name
  [ -d "$seeds" ] || { echo "fuzz/run.sh: no target $target" >&2; exit 2; }
  work=$(mktemp -d)
  if [ -n "$corpus" ]; then
    mkdir -p "$corpus/$name"
    dirs=("$corpus/$name" "$seeds")
  else
    mkdir "$work/corpus"
    cp -r "$seeds"/. "$work/corpus"/
    dirs=("$work/corpus")
  fi
  parallel=()
  [ "$jobs" -eq 1 ] || parallel=(-jobs="$jobs" -workers="$jobs")
  echo "== $target for ${seconds}s${parallel:+ in $jobs processes}"
  status=0
  # From the scratch directory, where libFuzzer writes its fuzz-N.log files.
  (cd "$work" && "$source_dir/build-fuzz/fuzz/$target" "${parallel[@]}" \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$source_dir/build-fuzz/$target-" "${dirs[@]}" >run.log 2>&1) || status=$?
  # With --jobs, libFuzzer copies each process's log into its own output.
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY)' \
    "$work/run.log" || true
  if [ "$status" -ne 0 ] && grep -q 'libFuzzer: run interrupted' "$work/run.log"; then
    echo "$target interrupted"
    exit 130
  fi
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/run.log"
    echo "$target failed (status $status); the input is in build-fuzz/$target-*"
    exit 1
  fi
  rm -rf "$work"
  work=
done
