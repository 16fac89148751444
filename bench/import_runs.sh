# The shared part of the import benchmarks (import_scale.sh,
# namelist_import.sh), sourced by them: the work directory, the pelbank to
# measure, and one row of figures for one input.
#
# Sets what pelbank_setup.sh sets (root, build, WORK, PELBANK and bank, a
# copy of the sample bank) and reps (see the scripts' headers for the
# environment they read). Gives:
#   measure LABEL FILE ARGUMENTS...
#     runs "$PELBANK ARGUMENTS..." REPS times and prints LABEL, the size of
#     FILE, the median wall time and the largest peak resident size, and the
#     last exit status; `print_heading LABEL` prints the heading of those rows.

# shellcheck source=bench/pelbank_setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/pelbank_setup.sh"
reps="${REPS:-5}"

print_heading() {
  printf '%-10s %12s %14s %16s  %s\n' "$1" bytes "wall median" "peak RSS (max)" "status"
}

measure() {
  local label=$1 file=$2 walls=() peak=0 status="" start end out rss code median i
  shift 2
  for ((i = 0; i < reps; ++i)); do
    start=$EPOCHREALTIME
    out="$(/usr/bin/time -f '%M %x' "$PELBANK" "$@" 2>&1 >/dev/null | tail -1 || true)"
    end=$EPOCHREALTIME
    read -r rss code <<<"$out"
    walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) * 1000 }')")
    [ "$rss" -gt "$peak" ] && peak="$rss"
    status="$code"
  done
  median="$(printf '%s\n' "${walls[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
  printf '%-10s %12s %11s ms %12s KiB  %s\n' "$label" "$(wc -c <"$file")" "$median" "$peak" "$status"
}
