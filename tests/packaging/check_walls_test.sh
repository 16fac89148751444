#!/usr/bin/env bash
# The wall check on its fixture tree (tests/fixtures/walls): of the tree's
# includes, each kind a room may make, it rejects the one across a wall
# (an end-to-end test that includes a program's room) and only that one.
#   check_walls_test.sh PYTHON CHECK_WALLS FIXTURE_TREE
set -uo pipefail
python=$1
check=$2
tree=$3

out=$("$python" "$check" "$tree")
status=$?
expected='tests/e2e/screen_test.cpp:3: "dialogue/screens.h" is in dialogue/, which tests/e2e/ may not include
check_walls: 1 include(s) across a wall'
fail=0
if [ "$status" -ne 1 ]; then
  echo "status $status, expected 1"
  fail=1
fi
if [ "$out" != "$expected" ]; then
  printf 'output:\n%s\nexpected:\n%s\n' "$out" "$expected"
  fail=1
fi
exit $fail
