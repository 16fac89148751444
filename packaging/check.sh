#!/usr/bin/env bash
# Builds the Debian package with cpack and checks it: lintian (Debian's
# package checker) with no error and no warning, its control fields, its
# contents, its manual pages (groff, warnings on), its bash completion, the
# examples it ships (bank_history.sh and the sample bank, as in the source),
# and the installed programs, unpacked into a scratch root and run on an
# empty bank and on a copy of the shipped sample bank.
#
#   packaging/check.sh [BUILD_DIR]      (default build-deb, beside the source)
#
# Needs cmake, a C++ compiler, zlib1g-dev, dpkg-deb, objdump, readelf, groff
# and lintian. The build directory is configured as a release build without
# tests, sanitizers or fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$(pwd)"
build="$(realpath -m "${1:-build-deb}")"

fail() {
  echo "packaging/check.sh: $*" >&2
  exit 1
}
for tool in cmake cpack dpkg-deb objdump readelf groff lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$build/CMakeCache.txt" ] && generator=()  # keep the one it was made with
cmake -S "$source_dir" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DPELTORI_TESTS=OFF -DPELTORI_SANITIZE=OFF -DPELTORI_FUZZ=OFF -DPELTORI_STATIC_RUNTIME=OFF >/dev/null
cmake --build "$build" -j
rm -f "$build"/peltori_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/peltori_*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "cpack made no single peltori_*.deb in $build"
deb="${debs[0]}"
echo "== $deb"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# lintian: any error (E:) or warning (W:) fails the check; the notes it
# gives below those (I:, P:) are shown and let pass.
lintian_status=0
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 || lintian_status=$?
cat "$scratch/lintian"
if grep -qE '^[EW]: ' "$scratch/lintian" || [ "$lintian_status" -gt 2 ]; then
  fail "lintian rejects the package (status $lintian_status)"
fi

# Control fields.
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends Description |
  tee "$scratch/fields"
[ "$(dpkg-deb --field "$deb" Package)" = peltori ] || fail "package name is not peltori"
dpkg-deb --field "$deb" Maintainer | grep -qE '^PELTORI developers <[^ >]+@[^ >]+>$' ||
  fail "the maintainer is not PELTORI developers with an address"
grep -q '^Depends: .*libc6' "$scratch/fields" || fail "no dependency on libc6"
grep -q '^Depends: .*libstdc++6' "$scratch/fields" || fail "no dependency on libstdc++6"

# Contents.
dpkg-deb --contents "$deb" | tee "$scratch/contents"
for program in peltori pelbank; do
  grep -q "^-rwxr-xr-x root/root .* \./usr/bin/$program\$" "$scratch/contents" ||
    fail "usr/bin/$program is not an executable owned by root"
done
for path in usr/share/man/man1/peltori.1.gz usr/share/man/man1/pelbank.1.gz \
  usr/share/bash-completion/completions/pelbank \
  usr/share/doc/peltori/copyright usr/share/doc/peltori/changelog.gz \
  usr/share/doc/peltori/SAVING.md; do
  grep -q "^-rw-r--r-- root/root .* \./$path\$" "$scratch/contents" ||
    fail "$path is not in the package as a file rw-r--r-- owned by root"
done
# The examples the README shows: a script, executable there and only there
# under usr/share/doc, and the sample bank with its page.
examples=usr/share/doc/peltori/examples
grep -q "^-rwxr-xr-x root/root .* \./$examples/bank_history\.sh\$" "$scratch/contents" ||
  fail "$examples/bank_history.sh is not in the package as an executable owned by root"
for file in PELNAM PELDAT README.md; do
  grep -q "^-rw-r--r-- root/root .* \./$examples/$file\$" "$scratch/contents" ||
    fail "$examples/$file is not in the package as a file rw-r--r-- owned by root"
done

# Unpacked into a scratch root.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/peltori" ] || fail "usr/bin/peltori is not executable once unpacked"
for shipped in doc/bank_history.sh examples/PELNAM examples/PELDAT examples/README.md; do
  cmp -s "$source_dir/$shipped" "$root/$examples/${shipped##*/}" ||
    fail "$examples/${shipped##*/} is not the source's $shipped"
done
bash -n "$root/$examples/bank_history.sh" || fail "$examples/bank_history.sh is no bash script"
# A program linked with zlib needs the package that holds it.
for program in peltori pelbank; do
  if objdump -p "$root/usr/bin/$program" | grep -q 'NEEDED *libz\.so'; then
    grep -q '^Depends: .*zlib1g' "$scratch/fields" || fail "$program needs libz but no dependency on zlib1g"
  fi
done

# The programs as linked: stripped of their symbols and debugging
# information, every symbol bound at start (BIND_NOW), and the C++ runtime
# the shared one of the system, no copy of it inside.
for program in peltori pelbank; do
  binary="$root/usr/bin/$program"
  readelf -S --wide "$binary" | grep -qE ' \.(symtab|debug_[a-z]+) ' &&
    fail "usr/bin/$program is not stripped"
  readelf -d "$binary" | grep -qE '\((FLAGS|FLAGS_1)\).*\bNOW\b' ||
    fail "usr/bin/$program is not linked with -z now"
  readelf -d "$binary" | grep -q 'Shared library: \[libstdc++\.so\.' ||
    fail "usr/bin/$program does not use the system's shared libstdc++"
done

# The manual pages as installed: no warning from groff, and the package's
# version in the .TH line, as in both programs' --version.
version="$(dpkg-deb --field "$deb" Version)"
for page in peltori pelbank; do
  gzip -dc "$root/usr/share/man/man1/$page.1.gz" >"$scratch/$page.1"
  warnings="$(groff -ww -z -man "$scratch/$page.1" 2>&1)"
  [ -z "$warnings" ] || fail "groff warns about $page.1:"$'\n'"$warnings"
  head -n 1 "$scratch/$page.1" | grep -q " \"peltori $version\" " ||
    fail "$page.1 does not carry the version $version: $(head -n 1 "$scratch/$page.1")"
done
gzip -dc "$root/usr/share/doc/peltori/changelog.gz" | head -n 1 | grep -q "^peltori ($version) " ||
  fail "the changelog's last entry is not of version $version"

# The completion as installed, loaded into bash.
bash "$source_dir/tests/packaging/completion_test.sh" \
  "$root/usr/share/bash-completion/completions/pelbank" >/dev/null ||
  fail "the installed bash completion of pelbank completes wrongly"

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

# The installed pelbank on the bank that peltori made: clean, nothing said.
status=0
"$root/usr/bin/pelbank" check "$run" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || fail "the installed pelbank check ended with status $status: $(cat "$scratch/err")"
[ ! -s "$scratch/err" ] || fail "the installed pelbank check wrote to standard error: $(cat "$scratch/err")"

# The installed pelbank on a copy of the shipped sample bank: clean, nothing
# said; and peltori lists its eight materials at the start and writes it back
# unchanged at Exit (two pauses before the menu on a bank with materials).
sample="$scratch/sample"
mkdir "$sample"
cp "$root/$examples/PELNAM" "$root/$examples/PELDAT" "$sample/"
status=0
"$root/usr/bin/pelbank" check "$sample" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 0 ] || fail "the installed pelbank check of the sample bank ended with status $status: $(cat "$scratch/err")"
[ ! -s "$scratch/err" ] || fail "the installed pelbank check of the sample bank wrote to standard error: $(cat "$scratch/err")"
status=0
(cd "$sample" && printf '\n\nE\n' | "$root/usr/bin/peltori" >"$scratch/out" 2>"$scratch/err") || status=$?
[ "$status" -eq 0 ] || fail "the installed peltori on the sample bank ended with status $status: $(cat "$scratch/err")"
grep -q ' 8 STEEL' "$scratch/out" || fail "the installed peltori did not list the sample bank"
for file in PELNAM PELDAT; do
  cmp -s "$root/$examples/$file" "$sample/$file" || fail "the installed peltori did not write the sample $file back unchanged"
done

echo "== package checked: $deb"
