#!/usr/bin/env bash
# Writes the inputs of the benchmarks into DIR:
#   bank/PELNAM, bank/PELDAT  a full bank of 50 materials, not in name order,
#                             every one of its 40 values set (a fifth of them 0)
#   scripted.in               the answers of the scripted run: view each of the
#                             50 materials, sort, change one value of material
#                             3, exit
#   pairs.in                  the answers of the pairs run: change material 1,
#                             then PAIRS correction pairs (default 1,000,000),
#                             0,0, no more values, exit
#
#   bench/make_inputs.sh DIR [PAIRS]
# The same DIR and PAIRS always give the same bytes.
set -euo pipefail
dir="$1"
pairs="${2:-1000000}"
mkdir -p "$dir/bank"

# The bank. Names are MATERIAL NN with NN shuffled, so that the sort has to
# move most of them; values are five-digit mantissas with exponents from
# -3 to +8, as the value file holds them.
awk -v nam="$dir/bank/PELNAM" -v dat="$dir/bank/PELDAT" 'BEGIN {
  srand(1988)
  for (i = 1; i <= 50; i++) order[i] = i
  for (i = 50; i > 1; i--) { j = int(rand() * i) + 1; t = order[i]; order[i] = order[j]; order[j] = t }
  blank23 = sprintf("%23s", "")
  for (i = 1; i <= 50; i++) {
    name = sprintf("MATERIAL %02d", order[i])
    comment = sprintf("Benchmark material %02d: measured at 20 C, source of each value in the notes", order[i])
    printf "%-23s%-75s\r\n", name, substr(comment, 1, 75) > nam
    record = ""
    for (k = 1; k <= 40; k++) {
      if (rand() < 0.2) { record = record ".00000E+00"; continue }
      m = 10000 + int(rand() * 90000); e = int(rand() * 12) - 3
      record = record sprintf(".%05dE%s%02d", m, e < 0 ? "-" : "+", e < 0 ? -e : e)
    }
    printf "%s\r\n", record > dat
  }
  printf "%s\r\n", blank23 > nam
}'

# The scripted run. Each View: V, the number, the pause after the heading,
# the pause after the sheet, then the pause of the list that follows.
{
  printf '\n\n'                      # the opening pause, the list pause
  for n in $(seq 1 50); do printf 'V\n%d\n\n\n\n' "$n"; done
  printf 'S\n\n'                     # sort, the list pause
  # Change 3: keep name and comment, the sheet pause, one pair, 0,0, the
  # sheet pause, no more values, the list pause; then Exit.
  printf 'C\n3\nN\nY\n\n3,850\n0,0\n\nN\n\nE\n'
} > "$dir/scripted.in"

# The pairs run: items 1 to 20 with values typed as the prompt asks (F15.5)
# or in exponent form, every fifth one.
{
  printf '\n\nC\n1\nN\nY\n\n'
  awk -v n="$pairs" 'BEGIN {
    srand(5)
    for (i = 0; i < n; i++) {
      item = int(rand() * 20) + 1
      if (i % 5 == 4) printf "%d,%d.%03dE%d\n", item, int(rand() * 9) + 1, int(rand() * 1000), int(rand() * 10)
      else printf "%d,%d.%05d\n", item, int(rand() * 100000), int(rand() * 100000)
    }
  }'
  printf '0,0\n\nN\n\nE\n'
} > "$dir/pairs.in"
