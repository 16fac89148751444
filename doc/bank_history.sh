#!/usr/bin/env bash
# The history of a data bank kept in git, change by change: for each commit
# that touched the bank's PELNAM or PELDAT (newest first), its line of git
# log, then what `pelbank diff` tells between the bank before the commit and
# the bank the commit left.
#
#   doc/bank_history.sh [DIR [GIT-LOG-OPTION...]]
#
# DIR is the bank's directory inside a git work tree (default: the current
# one); options such as -5 or --since=2026-01-01 go to git log. PELBANK
# names the pelbank to run (default: pelbank on the PATH).
#
# git's own diff drivers are handed one file at a time, and a bank is two
# files read together, so each side of a commit is put whole into a scratch
# directory of its own. A side without PELNAM (before the first commit of the
# bank, after one that removed it) is an empty bank.
set -euo pipefail
dir=${1:-.}
(($# > 0)) && shift
pelbank=${PELBANK:-pelbank}
[[ $pelbank == */* ]] && pelbank=$(realpath "$pelbank") # it runs in the scratch directory
top=$(git -C "$dir" rev-parse --show-toplevel)
prefix=$(git -C "$dir" rev-parse --show-prefix) # DIR as a path in the repository
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The bank of revision $1 into directory $2.
bank_at() {
  local rev=$1 out=$2 file
  rm -rf "$out" && mkdir "$out"
  printf '%23s\r\n' '' >"$out/PELNAM" # the terminator alone: an empty bank
  for file in PELNAM PELDAT; do
    if git -C "$top" cat-file -e "$rev:$prefix$file" 2>/dev/null; then
      git -C "$top" cat-file blob "$rev:$prefix$file" >"$out/$file"
    fi
  done
}

git -C "$top" log --format='%H %h %ad %s' --date=short "$@" -- "${prefix}PELNAM" "${prefix}PELDAT" |
  while read -r hash line; do
    echo "$line"
    bank_at "$hash^" "$scratch/before" # a first commit has no parent: an empty bank
    bank_at "$hash" "$scratch/after"
    status=0
    (cd "$scratch" && "$pelbank" diff before after) >"$scratch/changes" || status=$?
    sed 's/^/  /' "$scratch/changes"
    ((status < 2)) || echo "  (pelbank diff could not read the bank of this commit)"
  done
