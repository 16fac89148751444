# The setting the pelbank benchmarks share, sourced by them after their
# `set -euo pipefail`: $root (the source tree), $build (BUILD, default
# build-bench), $WORK (default a fresh folder in /dev/shm when it is
# writable, else in $build, removed at the end), $PELBANK (the one built
# here unless given) and $bank, a copy of the sample bank in $WORK.
# GNU time at /usr/bin/time is needed.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build-bench}"
if [ -z "${WORK:-}" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then WORK="$(mktemp -d /dev/shm/pelbank-bench.XXXXXX)"
  else mkdir -p "$build" && WORK="$(mktemp -d "$build/pelbank-bench.XXXXXX")"; fi
  trap 'rm -rf "$WORK"' EXIT
fi
mkdir -p "$WORK"
[ -x /usr/bin/time ] || { echo "needs GNU time at /usr/bin/time (apt-get install -y time)" >&2; exit 1; }

if [ -z "${PELBANK:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target pelbank >/dev/null
  PELBANK="$build/pelbank"
fi

bank="$WORK/bank"
mkdir -p "$bank"
cp "$root/examples/PELNAM" "$root/examples/PELDAT" "$bank/"
