#!/usr/bin/env bash
# The wall check on its fixture tree (tests/fixtures/walls): of the tree's
# includes, each kind a room may make, it rejects the two across a wall (a
# save in bank/ that includes a header inside commit/, past its face; an
# end-to-end test that includes a program's room) and only those.
#   check_walls_test.sh PYTHON CHECK_WALLS FIXTURE_TREE
set -uo pipefail
python=$1
check=$2
tree=$3

out=$("$python" "$check" "$tree")
status=$?
expected='bank/bank_save.cpp:3: "commit/save_record.h" is inside commit/, whose face to bank/ is replacement_set.h, bank_heal.h, signal_guard.h
tests/e2e/screen_test.cpp:3: "dialogue/screens.h" is in dialogue/, which tests/e2e/ may not include
check_walls: 2 include(s) across a wall'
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
