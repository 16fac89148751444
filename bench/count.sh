#!/usr/bin/env bash
# The scripted run counted in instructions (callgrind) and timed against its
# floor, for the Release build with the shared C++ runtime and with the
# runtime linked in. See bench/README.md, "Instructions of the scripted run".
#
#   bench/count.sh
#
# Environment:
#   BUILD   directory of the builds (default build-count beside this folder:
#           $BUILD/shared, $BUILD/static, the floors in $BUILD/floor)
#   WORK    directory the timed runs work in (default a fresh one in /dev/shm)
#   REPS    repetitions of the timed runs (default 200; 0 counts only)
#
# Needs valgrind (callgrind and callgrind_annotate) besides what run.sh needs;
# with strace it also counts the system calls of each side.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BUILD:-$root/build-count}"
reps="${REPS:-200}"
if [ -z "${WORK:-}" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then WORK="$(mktemp -d /dev/shm/peltori-count.XXXXXX)"
  else WORK="$(mktemp -d "$build/count-work.XXXXXX")"; fi
  trap 'rm -rf "$WORK"' EXIT
fi
mkdir -p "$WORK" "$build"
command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null || {
  echo "bench/count.sh: needs valgrind (apt-get install valgrind)" >&2
  exit 1
}

step() { printf '\n== %s\n' "$*"; }

step "build (Release, the C++ runtime shared and linked in)"
for runtime in shared static; do
  flag=OFF
  [ "$runtime" = static ] && flag=ON
  cmake -S "$root" -B "$build/$runtime" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELTORI_TESTS=OFF \
    -DPELTORI_STATIC_RUNTIME="$flag" >/dev/null
  cmake --build "$build/$runtime" --target peltori >/dev/null
done
data="$build/data"
"$here/make_inputs.sh" "$data" 10 >/dev/null

# The program's outputs of the script, which the floor writes too.
expected="$data/expected"
rm -rf "$expected" "$WORK/capture"
mkdir -p "$expected" "$WORK/capture"
cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/capture/"
(cd "$WORK/capture" && "$build/shared/peltori" <"$data/scripted.in" >"$expected/screen")
cp "$WORK/capture/PELNAM" "$WORK/capture/PELDAT" "$expected/"
cxx="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/shared/CMakeCache.txt")"
cmake -S "$here" -B "$build/floor" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$cxx" -DEXPECTED_DIR="$expected" >/dev/null
cmake --build "$build/floor" >/dev/null
floor="$build/floor/scripted_floor"

# Every side must write the same screen and files.
for program in "$build/shared/peltori" "$build/static/peltori" "$floor"; do
  rm -rf "$WORK/check" && mkdir -p "$WORK/check"
  cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/check/"
  (cd "$WORK/check" && "$program" <"$data/scripted.in" >screen)
  for f in screen PELNAM PELDAT; do
    cmp -s "$WORK/check/$f" "$expected/$f" || { echo "$program: its $f differs" >&2; exit 1; }
  done
done

results="$build/results"
mkdir -p "$results"

# count NAME PROGRAM: one scripted run under callgrind, annotated with
# inclusive costs into $results/NAME.txt.
count() {
  rm -rf "$WORK/count" && mkdir -p "$WORK/count"
  cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/count/"
  (cd "$WORK/count" && valgrind --tool=callgrind --callgrind-out-file="$results/$1.out" \
    "$2" <"$data/scripted.in" >/dev/null 2>"$results/$1.log")
  callgrind_annotate --inclusive=yes --threshold=100 "$results/$1.out" >"$results/$1.inclusive.txt"
  callgrind_annotate --threshold=100 "$results/$1.out" >"$results/$1.self.txt"
}

# The own instructions of each object file of a count, from the profile
# itself: a cost line belongs to the object named by the last ob= line, and
# the cost line after a calls= line is the call's inclusive cost, counted
# where the callee's own lines are. (callgrind_annotate leaves the object off
# the lines of functions inlined from another source file, such as the
# loader's dl-new-hash.h, so its listing cannot be summed by object.)
objects() {
  awk '
    /^c?ob=/ {
      s = substr($0, index($0, "=") + 1); id = s; sub(/ .*/, "", id)
      if (index(s, " ")) names[id] = substr(s, index(s, " ") + 1)
      if ($0 ~ /^ob=/) ob = id
      next
    }
    /^calls=/ { skip = 1; next }
    /^[0-9+*-]/ { if (skip) skip = 0; else own[ob] += $2; next }
    END { for (o in own) print own[o], names[o] }' "$results/$1.out" | sort -rn
}

# The figures of one count: total, the loader's own instructions (the
# object ld-linux), and the inclusive cost of the load, the main loop (the
# screens, Exit's save within it) and the save.
split() {
  objects "$1" >"$results/$1.objects.txt"
  awk '
    function number(s) { gsub(/,/, "", s); return s + 0 }
    FNR == 1 { file++ }
    file == 1 { total += $1; if ($2 ~ /ld-linux/) loader += $1 }
    file == 2 && /peltori::LoadDataBank\(/ { v = number($1); if (v > load) load = v }
    file == 2 && /peltori::MainLoop\(/ { v = number($1); if (v > loop) loop = v }
    file == 2 && /peltori::SaveDataBank\(/ { v = number($1); if (v > save) save = v }
    END {
      own = total - loader
      printf "%s %d %d %d %d %d %d\n", name, total, loader, own, load, loop - save, save
    }' name="$1" "$results/$1.objects.txt" "$results/$1.inclusive.txt"
}

step "instructions of one scripted run (callgrind)"
count peltori "$build/shared/peltori"
count peltori-static "$build/static/peltori"
count floor "$floor"
{
  split peltori
  split peltori-static
  split floor
} >"$results/counts.txt"
awk '
  function m(x) { return sprintf("%7.3f M", x / 1e6) }
  { name[NR] = $1; total[NR] = $2; loader[NR] = $3; own[NR] = $4
    load[NR] = $5; screens[NR] = $6; save[NR] = $7 }
  END {
    printf "%-15s %11s %11s %11s %11s %11s %11s %11s\n", "", "total", "ld-linux", "outside it",
      "load", "screens", "save", "other"
    for (i = 1; i <= NR; i++) {
      other = own[i] - load[i] - screens[i] - save[i]
      if (name[i] == "floor") { load[i] = screens[i] = save[i] = 0; other = own[i] }
      printf "%-15s %11s %11s %11s %11s %11s %11s %11s\n", name[i], m(total[i]), m(loader[i]),
        m(own[i]), load[i] ? m(load[i]) : "", screens[i] ? m(screens[i]) : "",
        save[i] ? m(save[i]) : "", m(other)
    }
    printf "\n"
    for (i = 1; i <= 2; i++)
      printf "%-15s / floor: %5.2f x in all, %5.2f x outside ld-linux\n", name[i],
        total[i] / total[3], own[i] / own[3]
  }' "$results/counts.txt"
echo
echo "top functions of peltori by their own instructions:"
grep -E '^ *[0-9,]+ \( *[0-9.]+%\)  ' "$results/peltori.self.txt" | grep -v 'PROGRAM TOTALS' |
  awk 'NR <= 12' | sed -e 's/ \[[^]]*\]$//' -e 's/([^()]*)$//' -e 's/???://' | cut -c1-100
echo "own instructions by object file: $results/*.objects.txt"

# The calls each side makes of the system, and the libraries it names.
if command -v strace >/dev/null; then
  step "system calls of one scripted run (strace -f)"
  printf '%-15s %8s %15s  %s\n' "" "calls" "screen writes" "libraries named (readelf -d)"
  for side in "peltori:$build/shared/peltori" "peltori-static:$build/static/peltori" "floor:$floor"; do
    name="${side%%:*}" program="${side#*:}"
    rm -rf "$WORK/calls" && mkdir -p "$WORK/calls"
    cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/calls/"
    (cd "$WORK/calls" && strace -f -o "$results/$name.strace" "$program" <"$data/scripted.in" >/dev/null)
    calls=$(grep -cE '^[0-9]+ +[a-z_0-9]+\(' "$results/$name.strace" || true)
    screen=$(grep -cE '^[0-9]+ +write\(1,' "$results/$name.strace" || true)
    libraries=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
    printf '%-15s %8s %15s  %s\n' "$name" "$calls" "$screen" "$libraries"
  done
fi

if [ "$reps" -gt 0 ]; then
  step "time of the scripted run on $WORK: $reps runs each, interleaved"
  "$build/floor/runner" -n "$reps" -i "$data/scripted.in" -b "$data/bank" -d "$WORK" \
    floor="$floor" peltori="$build/shared/peltori" peltori_static="$build/static/peltori" |
    tee "$results/times.txt" | grep -v '^result'
fi
echo "full output: $results"
