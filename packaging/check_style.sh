#!/usr/bin/env bash
# Style checks: every C and C++ file as clang-format writes it, no include
# across a wall between the rooms (packaging/check_walls.py), and
# clang-tidy clean on the program's and pelbank's sources, the naming rule
# (readability-identifier-naming, configured in .clang-tidy) included.
# Usage: packaging/check_style.sh [BUILD_DIR]  (a build with compile commands)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tidy}

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files clean"

python3 packaging/check_walls.py

cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DPELTORI_TESTS=OFF >/dev/null
mapfile -t sources < <(git ls-files 'recio/*.cpp' 'place/*.cpp' 'commit/*.cpp' 'bank/*.cpp' 'texts/*.cpp' \
                                    'dialogue/*.cpp' 'pelbank/*.cpp')
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${sources[@]/#/$PWD/}" >"$build/tidy.log" 2>&1 ||
  status=$?
# Each finding once (a header's finding comes with every source that
# includes it), its path relative to the checkout, without colours.
sed -r 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E '(warning|error):' |
  sed "s#^$PWD/##" | sort -u >"$build/tidy.findings" || true

# Every finding fails the check.
if [[ -s "$build/tidy.findings" ]]; then
  cat "$build/tidy.findings"
  echo "clang-tidy: findings above"
  exit 1
fi
if [[ $status -ne 0 ]]; then
  tail -n 40 "$build/tidy.log"
  echo "clang-tidy: failed without a finding"
  exit 1
fi
echo "clang-tidy: ${#sources[@]} sources clean"
