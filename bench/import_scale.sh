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

reps="${REPS:-5}"
# shellcheck source=bench/pelbank_setup.sh
source "$(dirname "$0")/pelbank_setup.sh"

table() {  # table ROWS FILE
  awk -v rows="$1" 'BEGIN {
    print "NAME,COMMENT,ZJOZZ,ZCOZZ,VMOZZ"
    for (i = 1; i <= rows; ++i) printf "MATERIAL %d,\"ROW %d, FROM A HANDBOOK\",0.16,1000,%d\n", i, i, i
  }' >"$2"
}

printf '%-10s %12s %14s %16s  %s\n' rows bytes "wall median" "peak RSS (max)" "status"
for rows in ${SIZES:-42 50 10000 100000 1000000}; do
  csv="$WORK/table-$rows.csv"
  table "$rows" "$csv"
  walls=()
  peak=0
  status=""
  for ((i = 0; i < reps; ++i)); do
    start=$EPOCHREALTIME
    out="$(/usr/bin/time -f '%M %x' "$PELBANK" import --dry-run "$csv" "$bank" 2>&1 >/dev/null | tail -1 || true)"
    end=$EPOCHREALTIME
    read -r rss code <<<"$out"
    walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
    [ "$rss" -gt "$peak" ] && peak="$rss"
    status="$code"
  done
  median="$(printf '%s\n' "${walls[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
  printf '%-10s %12s %11s ms %12s KiB  %s\n' "$rows" "$(wc -c <"$csv")" "$median" "$peak" "$status"
  rm -f "$csv"
done
