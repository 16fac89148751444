#!/usr/bin/env bash
# Style checks: every C and C++ file as clang-format writes it, and
# clang-tidy clean on the program's and pelbank's sources.
# Usage: packaging/check_style.sh [BUILD_DIR]  (a build with compile commands)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tidy}

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files clean"

cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DPELTORI_TESTS=OFF >/dev/null
mapfile -t sources < <(git ls-files 'recio/*.cpp' 'bank/*.cpp' 'dialogue/*.cpp' 'pelbank/*.cpp')
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "${sources[@]/#/$PWD/}" >"$build/tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/tidy.log" || tail -n 40 "$build/tidy.log"
  echo "clang-tidy: findings above"
  exit 1
}
echo "clang-tidy: ${#sources[@]} sources clean"
