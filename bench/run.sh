#!/usr/bin/env bash
# Whole-process benchmarks of peltori, each one a ratio measured side by side
# in one run. See bench/README.md for what each one compares and the figures.
#
#   bench/run.sh
#
# Environment:
#   BUILD       build directory of the program (default build-bench beside
#               this folder); the floors go to $BUILD/bench
#   WORK        directory the timed runs work in (default /dev/shm when it
#               is writable, so that the disk does not hide the program's own
#               cost; a second scripted comparison always runs on the disk in
#               $BUILD)
#   REPS        repetitions of the short runs (default 200)
#   PAIR_REPS   repetitions of the runs with 1,000,000 pairs (default 10)
#   PAIRS       number of correction pairs (default 1000000)
#   STATIC_RUNTIME  ON: the program and the minimal C++ program built with
#               -DPELTORI_STATIC_RUNTIME=ON (libstdc++ and libgcc linked in);
#               default OFF, as the package builds it
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${BUILD:-$root/build-bench}"
reps="${REPS:-200}"
pair_reps="${PAIR_REPS:-10}"
pairs="${PAIRS:-1000000}"
static_runtime="${STATIC_RUNTIME:-OFF}"
if [ -z "${WORK:-}" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then WORK="$(mktemp -d /dev/shm/peltori-bench.XXXXXX)"
  else WORK="$(mktemp -d "$build/bench-work.XXXXXX")"; fi
  trap 'rm -rf "$WORK"' EXIT
fi
mkdir -p "$WORK"

step() { printf '\n== %s\n' "$*"; }

# --- Build: the program as the default build makes it, then the floors with
# the same compilers and build type.
step "build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELTORI_STATIC_RUNTIME="$static_runtime" >/dev/null
cmake --build "$build" --target peltori >/dev/null
peltori="$build/peltori"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
cxx="$(cache CMAKE_CXX_COMPILER)"
cc="$(cache CMAKE_C_COMPILER)"
[ -n "$cc" ] || cc="$(command -v cc)"

data="$build/bench-data"
"$here/make_inputs.sh" "$data" "$pairs"

# The program's own outputs of the scripted run, which the floor writes too.
expected="$data/expected"
rm -rf "$expected" "$WORK/capture"
mkdir -p "$expected" "$WORK/capture"
cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/capture/"
(cd "$WORK/capture" && "$peltori" <"$data/scripted.in" >"$expected/screen")
cp "$WORK/capture/PELNAM" "$WORK/capture/PELDAT" "$expected/"

cmake -S "$here" -B "$build/bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELTORI_STATIC_RUNTIME="$static_runtime" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DEXPECTED_DIR="$expected" >/dev/null
cmake --build "$build/bench" >/dev/null
runner="$build/bench/runner"
floor="$build/bench/scripted_floor"
cloop="$build/bench/pairs_loop"
minimal="$build/bench/minimal"

# The floor must write what the program writes, byte for byte.
rm -rf "$WORK/check" && mkdir -p "$WORK/check"
cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/check/"
(cd "$WORK/check" && "$floor" <"$data/scripted.in" >screen)
for f in screen PELNAM PELDAT; do
  cmp -s "$WORK/check/$f" "$expected/$f" || { echo "the floor's $f differs from the program's" >&2; exit 1; }
done
# ... and take the save's steps as the program takes them: the same calls
# that make the save durable, in the same order. Counted under strace -y,
# which names the file of each descriptor: the exclusive creates, writes and
# fsyncs of the record (.save) and of the temporaries (.tmp), the fsyncs of
# the directory, the links, renames and unlinks of each. When the save gains a step,
# the floor must gain it too (bench/README.md).
save_calls=open,openat,creat,write,fsync,fdatasync,link,linkat,rename,renameat,renameat2,unlink,unlinkat
steps() { # steps PROGRAM LOG: the save's calls in their order, one a line
  rm -rf "$WORK/steps" && mkdir -p "$WORK/steps"
  cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/steps/"
  (cd "$WORK/steps" && strace -f -y -e trace="$save_calls" -o "$2" "$1" <"$data/scripted.in" >/dev/null)
  awk -v dir="$(cd "$WORK/steps" && pwd -P)" '
    { sub(/^[0-9]+ +/, "") }
    # The file a call names: the record, a temporary or the second name. The
    # lock file, made at start, belongs to the run: no file of the save.
    function kind(text) {
      if (text ~ /\.save[">]/) return "record"
      if (text ~ /\.tmp[">]/) return "temporary"
      if (text ~ /\.old[">]/) return "second-name"
      return "other"
    }
    # The *at forms count as their plain ones (linkat as link, renameat as rename).
    /^(link|rename|unlink)(at2?)?\(/ {
      call = $0; sub(/\(.*/, "", call); sub(/at2?$/, "", call); print call "-" kind($0) }
    /^(open|openat|creat)\(/ && /O_EXCL/ && kind($0) != "other" { print "create-" kind($0) }
    /^write\(/ && index($0, "<") == index($0, "<" dir "/") {
      print "write-" kind(substr($0, 1, index($0, ">"))) }
    /^(fsync|fdatasync)\(/ {
      print index($0, "<" dir ">") ? "fsync-directory" : "fsync-" kind(substr($0, 1, index($0, ">"))) }
  ' "$2"
}
counts() { sort | uniq -c | awk '{printf "%s%s %s", sep, $2, $1; sep = ", "}'; }
results="$build/bench-results"
mkdir -p "$results"
steps "$peltori" "$results/steps-peltori.log" >"$results/steps-peltori.txt"
steps "$floor" "$results/steps-floor.log" >"$results/steps-floor.txt"
echo "the save's steps, peltori: $(counts <"$results/steps-peltori.txt")"
echo "                  floor:   $(counts <"$results/steps-floor.txt")"
cmp -s "$results/steps-peltori.txt" "$results/steps-floor.txt" || {
  diff "$results/steps-peltori.txt" "$results/steps-floor.txt" | sed 's/^/  /' >&2 || true
  echo "the floor's save takes other steps than the program's: bring bench/scripted_floor.c up to date" >&2
  exit 1
}
echo "peltori: $("$cxx" --version | head -1), RelWithDebInfo: $(cache CMAKE_CXX_FLAGS_RELWITHDEBINFO), C++ runtime linked in: $static_runtime"
echo "floors:  $("$cc" --version | head -1), RelWithDebInfo: $(sed -n 's/^CMAKE_C_FLAGS_RELWITHDEBINFO:[A-Z]*=//p' "$build/bench/CMakeCache.txt")"
echo "screen of the scripted run: $(wc -c <"$expected/screen") bytes; PELNAM $(wc -c <"$expected/PELNAM"), PELDAT $(wc -c <"$expected/PELDAT") bytes"
echo "pairs input: $(wc -l <"$data/pairs.in") lines, $(wc -c <"$data/pairs.in") bytes"

ratio() { sed -n "s|^result ratio $1 .*$2=\([0-9.]*\).*|\1|p" "$3"; }

# --- 1. The scripted run against its floor.
step "scripted run on a 50-material bank (view all 50, sort, change one, exit): $reps runs each, work directory $WORK"
# The minimal C++ program runs beside them: what starting the C++ runtime
# alone costs against the C floor.
"$runner" -n "$reps" -i "$data/scripted.in" -b "$data/bank" -d "$WORK" \
  floor="$floor" minimal_cxx="$minimal" peltori="$peltori" | tee "$results/scripted.txt" | grep -v '^result'

disk="$build/bench-disk"
mkdir -p "$disk"
step "the same on the disk ($disk): $reps runs each"
"$runner" -n "$reps" -i "$data/scripted.in" -b "$data/bank" -d "$disk" \
  floor="$floor" peltori="$peltori" | tee "$results/scripted-disk.txt" | grep -v '^result'

# --- 2. The pairs through a pipe against the C loop.
step "$pairs correction pairs piped into the correction loop: $pair_reps runs each"
"$runner" -n "$pair_reps" -p -i "$data/pairs.in" -b "$data/bank" -d "$WORK" \
  c_loop="$cloop" peltori="$peltori" | tee "$results/pairs.txt" | grep -v '^result'

# --- 3. The save of a full bank in system calls.
step "save of a full bank (50 materials): start, list, Exit under strace"
rm -rf "$WORK/save" && mkdir -p "$WORK/save"
cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/save/"
printf '\n\nE\n' >"$data/exit.in"
(cd "$WORK/save" && strace -f -y -e trace=write,fsync -o "$results/save-strace.log" "$peltori" <"$data/exit.in" >/dev/null)
cp "$data/bank/PELNAM" "$data/bank/PELDAT" "$WORK/save/"
(cd "$WORK/save" && strace -f -c -o "$results/save-strace-c.txt" "$peltori" <"$data/exit.in" >/dev/null)
block=65536
save_ok=1
for f in PELNAM PELDAT; do
  bytes=$(wc -c <"$WORK/save/$f")
  # The writes into the save's temporary of the file, PELNAM.<id>.tmp with
  # a hexadecimal id. Each file is written: none found is a failure too
  # (of the save, or of this pattern).
  writes=$(grep -cE "^[0-9]+ +write\([0-9]+<[^>]*/$f\.[0-9a-f]+\.tmp>" "$results/save-strace.log" || true)
  blocks=$(( (bytes + block - 1) / block ))
  echo "$f: $bytes bytes = $blocks block(s) of $block bytes, $writes write call(s)"
  [ "$writes" -ge 1 ] && [ "$writes" -le "$blocks" ] || save_ok=0
done
echo "standard output: $(grep -c '^[0-9]* *write(1<' "$results/save-strace.log" || true) write calls" \
  "(the screen is handed to the system before the console is asked for input, at most 16 KiB at a time, and at the close; $(wc -l <"$data/exit.in") answers)"
echo "fsync calls: $(grep -c '^[0-9]* *fsync(' "$results/save-strace.log" || true)"
echo "system calls of the whole run: $(awk '$NF == "total" {print $(NF-2)}' "$results/save-strace-c.txt")"
(cd "$WORK/save" && cp "$data/bank/PELNAM" "$data/bank/PELDAT" . &&
  strace -f -c -o "$results/scripted-strace-c.txt" "$peltori" <"$data/scripted.in" >/dev/null)
echo "system calls of the scripted run: $(awk '$NF == "total" {print $(NF-2)}' "$results/scripted-strace-c.txt")," \
  "of them write: $(awk '$NF == "write" {print $4}' "$results/scripted-strace-c.txt")"

# --- 4. Peak resident memory against a minimal C++ program.
step "peak resident memory against a minimal C++ program built the same way"
"$runner" -n 20 -i "$data/scripted.in" -b "$data/bank" -d "$WORK" \
  minimal_cxx="$minimal" peltori="$peltori" | tee "$results/memory-scripted.txt" | grep -v '^result'
"$runner" -n 3 -p -i "$data/pairs.in" -b "$data/bank" -d "$WORK" \
  minimal_cxx="$minimal" peltori="$peltori" | tee "$results/memory-pairs.txt" | grep -v '^result'

# --- Summary against the goals.
step "summary"
s=$(ratio peltori/floor wall "$results/scripted.txt")
sd=$(ratio peltori/floor wall "$results/scripted-disk.txt")
p=$(ratio peltori/c_loop wall "$results/pairs.txt")
ms=$(ratio peltori/minimal_cxx rss "$results/memory-scripted.txt")
mp=$(ratio peltori/minimal_cxx rss "$results/memory-pairs.txt")
case "$WORK" in /dev/shm/*) where="tmpfs" ;; *) where="work dir" ;; esac
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "missed") }'; }
printf '%-52s %6s x  goal %-6s %s\n' "scripted run / floor (wall, $where)" "$s" "1.2 x" "$(verdict "$s" 1.2)"
printf '%-52s %6s x  goal %-6s %s\n' "scripted run / floor (wall, disk)" "$sd" "1.2 x" "$(verdict "$sd" 1.2)"
printf '%-52s %6s x\n' "  for scale: minimal C++ program / floor (wall, $where)" "$(ratio minimal_cxx/floor wall "$results/scripted.txt")"
printf '%-52s %6s x  goal %-6s %s\n' "1,000,000 pairs / C loop (wall)" "$p" "2 x" "$(verdict "$p" 2)"
printf '%-52s %s\n' "save: write calls per file block" "$([ "$save_ok" = 1 ] && echo "one at least, at most one: met" || echo "none, or more than one: missed")"
printf '%-52s %6s x  (scripted), %s x (pairs)\n' "peak RSS / minimal C++ program" "$ms" "$mp"
echo "full output of each comparison: $results"
# The ratios are figures to read; a save whose writes cannot be counted as
# they must be makes the whole run fail.
[ "$save_ok" = 1 ] || { echo "bench/run.sh: the save's writes were not one per block of each file" >&2; exit 1; }
