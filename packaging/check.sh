#!/usr/bin/env bash
# Builds the Debian package with cpack and checks it: its control fields, its
# contents, its manual page (groff, warnings on), and the installed program,
# unpacked into a scratch root and run once on an empty bank.
#
#   packaging/check.sh [BUILD_DIR]      (default build-deb, beside the source)
#
# Needs cmake, a C++ compiler, dpkg-deb and groff. The build directory is
# configured as a release build without tests, sanitizers or fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$(pwd)"
build="$(realpath -m "${1:-build-deb}")"

fail() {
  echo "packaging/check.sh: $*" >&2
  exit 1
}
for tool in cmake cpack dpkg-deb groff; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()  # keep the one it was made with
cmake -S "$source_dir" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DPELTORI_TESTS=OFF -DPELTORI_SANITIZE=OFF -DPELTORI_FUZZ=OFF >/dev/null
cmake --build "$build" -j
rm -f "$build"/peltori_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/peltori_*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "cpack made no single peltori_*.deb in $build"
deb="${debs[0]}"
echo "== $deb"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Control fields.
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends Description |
  tee "$scratch/fields"
[ "$(dpkg-deb --field "$deb" Package)" = peltori ] || fail "package name is not peltori"
[ "$(dpkg-deb --field "$deb" Maintainer)" = "PELTORI developers" ] || fail "wrong maintainer"
grep -q '^Depends: .*libc6' "$scratch/fields" || fail "no dependency on libc6"
grep -q '^Depends: .*libstdc++6' "$scratch/fields" || fail "no dependency on libstdc++6"

# Contents.
dpkg-deb --contents "$deb" | tee "$scratch/contents"
for path in ./usr/bin/peltori ./usr/share/man/man1/peltori.1; do
  grep -q " $path\$" "$scratch/contents" || fail "$path is not in the package"
done
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/peltori$' "$scratch/contents" ||
  fail "usr/bin/peltori is not an executable owned by root"

# Unpacked into a scratch root.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/peltori" ] || fail "usr/bin/peltori is not executable once unpacked"

# The manual page as installed: no warning from groff.
warnings="$(groff -ww -z -man "$root/usr/share/man/man1/peltori.1" 2>&1)"
[ -z "$warnings" ] || fail "groff warns about peltori.1:"$'\n'"$warnings"

# The installed program on an empty bank: the pause, then Exit.
run="$scratch/run"
mkdir "$run"
status=0
(cd "$run" && printf '\nE\n' | "$root/usr/bin/peltori" >"$scratch/out" 2>"$scratch/err") || status=$?
[ "$status" -eq 0 ] || fail "the installed peltori ended with status $status: $(cat "$scratch/err")"
[ ! -s "$scratch/err" ] || fail "the installed peltori wrote to standard error: $(cat "$scratch/err")"
grep -q 'The data bank is empty\.' "$scratch/out" || fail "the installed peltori did not start on an empty bank"
[ "$(wc -c <"$run/PELNAM")" -eq 25 ] || fail "PELNAM is not 25 bytes"
printf '%23s\r\n' '' | cmp -s - "$run/PELNAM" || fail "PELNAM is not the terminator record alone"
[ -f "$run/PELDAT" ] && [ ! -s "$run/PELDAT" ] || fail "PELDAT is not an empty file"

echo "== package checked: $deb"
