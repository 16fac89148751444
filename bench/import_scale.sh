#!/usr/bin/env bash
# pelbank import at scale: wall time and peak resident memory of an import
# of tables of 50, 10^4, 10^5 and 10^6 rows. See bench/README.md.
#
#   bench/import_scale.sh
#
# Every table has the columns NAME, COMMENT, ZJOZZ, ZCOZZ and VMOZZ and a
# new name on each row, and is imported with --dry-run into a copy of the
# sample bank (8 materials): the 50-row table is refused at its 43rd row,
# like the others, so every run reads its whole table and ends the same way.
# The 42-row table fits and is the floor: the work of one bank's worth.
#
# Environment:
#   BUILD    build directory (default build-bench beside this folder)
#   WORK     where the tables are written (default a fresh folder in /dev/shm
#            when it is writable, else in $BUILD)
#   REPS     runs of each size (default 5); the median wall time (around
#            GNU time, which gives the peak resident size) and the largest
#            peak resident size are shown
#   SIZES    the row counts (default "42 50 10000 100000 1000000")
#   PELBANK  a pelbank to measure instead of the one built here (to compare
#            with another version)
set -euo pipefail

# shellcheck source=bench/import_runs.sh
source "$(dirname "$0")/import_runs.sh"

table() {  # table ROWS FILE
  awk -v rows="$1" 'BEGIN {
    print "NAME,COMMENT,ZJOZZ,ZCOZZ,VMOZZ"
    for (i = 1; i <= rows; ++i) printf "MATERIAL %d,\"ROW %d, FROM A HANDBOOK\",0.16,1000,%d\n", i, i, i
  }' >"$2"
}

print_heading rows
for rows in ${SIZES:-42 50 10000 100000 1000000}; do
  csv="$WORK/table-$rows.csv"
  table "$rows" "$csv"
  measure "$rows" "$csv" import --dry-run "$csv" "$bank"
  rm -f "$csv"
done
