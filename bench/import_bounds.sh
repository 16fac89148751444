#!/usr/bin/env bash
# pelbank import of tables that no bank could hold: peak resident memory and
# wall time of each, and how it ended. See bench/README.md.
#
#   bench/import_bounds.sh
#
# The tables:
#   /dev/zero            endless NUL bytes: one header cell without end
#   endless commas       a header of empty cells without end, on a pipe
#   wide header          a header of 8,000,000 columns (NAME, then ZJOZZ
#                        again and again), 48 MB
#   wide row             a header NAME,VMOZZ and a row of 8,000,000 fields
#   long name            a header NAME and a name cell of 64 MiB
# Each is imported (not a dry run) into a copy of the sample bank, which
# must come out unchanged. Every run is given at most LIMIT_KIB of address
# space (default 4 GiB), so that a build without bounds on its cells ends
# on a failed allocation instead of taking the machine's memory.
#
# Environment:
#   BUILD      build directory (default build-bench beside this folder)
#   WORK       where the tables are written (default a fresh folder in
#              /dev/shm when it is writable, else in $BUILD)
#   PELBANK    a pelbank to measure instead of the one built here
#   LIMIT_KIB  the address space of each run, in KiB
set -euo pipefail

limit="${LIMIT_KIB:-4194304}"
# shellcheck source=bench/pelbank_setup.sh
source "$(dirname "$0")/pelbank_setup.sh"

awk 'BEGIN { printf "NAME"; for (i = 1; i < 8000000; ++i) printf ",ZJOZZ"; print "" }' >"$WORK/wide-header.csv"
awk 'BEGIN { print "NAME,VMOZZ"; printf "X"; for (i = 1; i < 8000000; ++i) printf ",1"; print "" }' >"$WORK/wide-row.csv"
{ echo NAME; head -c 67108864 /dev/zero | tr '\0' N; echo; } >"$WORK/long-name.csv"

# run TITLE TABLE [FEEDER]: imports TABLE (with FEEDER, its output on a pipe
# as standard input, TABLE being "-").
run() {
  local title="$1" csv="$2" feeder="${3:-}" start end out rss code message
  start=$EPOCHREALTIME
  if [ -n "$feeder" ]; then
    out="$( (ulimit -v "$limit"; bash -c "$feeder" | /usr/bin/time -f '%M %x' "$PELBANK" import - "$bank") 2>&1 >/dev/null || true)"
  else
    out="$( (ulimit -v "$limit"; /usr/bin/time -f '%M %x' "$PELBANK" import "$csv" "$bank") 2>&1 >/dev/null || true)"
  fi
  end=$EPOCHREALTIME
  read -r rss code <<<"$(tail -1 <<<"$out")"
  # GNU time tells a death by a signal on a line of its own.
  if grep -q '^Command terminated by signal' <<<"$out"; then
    code="sig$(grep '^Command terminated by signal' <<<"$out" | awk '{ print $NF }')"
  fi
  message="$(head -1 <<<"$out" | cut -c1-90)"
  cmp -s "$bank/PELNAM" "$root/examples/PELNAM" && cmp -s "$bank/PELDAT" "$root/examples/PELDAT" ||
    message="THE BANK CHANGED: $message"
  printf '%-16s %9s KiB %10s ms  %-4s %s\n' "$title" "$rss" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')" "$code" "$message"
}

printf '%-16s %13s %13s  %-4s %s\n' table "peak RSS" wall status "first line of standard error"
run "/dev/zero" /dev/zero
run "endless commas" - "yes , | tr -d '\\n'"
run "wide header" "$WORK/wide-header.csv"
run "wide row" "$WORK/wide-row.csv"
run "long name" "$WORK/long-name.csv"
