#!/usr/bin/env bash
# The history of a data bank kept in git, change by change: for each commit
# that touched the bank's PELNAM or PELDAT (newest first), its line of git
# log, then what `pelbank diff` tells between the bank before the commit and
# the bank the commit left.
#
#   bank_history.sh [DIR [GIT-LOG-OPTION...]]
#
# DIR is the bank's directory inside a git work tree (default: the current
# one); options such as -5 or --since=2026-01-01 go to git log. PELBANK
# names the pelbank to run (default: pelbank on the PATH).
#
# The programs leave their lock file PELNAM.lock beside the bank for good:
# put `PELNAM.lock` in the repository's .gitignore, or git shows it as an
# untracked file.
#
# git's own diff drivers are handed one file at a time, and a bank is two
# files read together, so each side of a commit is put whole into a scratch
# directory of its own. A side without PELNAM (before the first commit of the
# bank, after one that removed it) is an empty bank.
#
# DIR's name is taken as it is: git runs in DIR and is handed PELNAM and
# PELDAT as literal pathspecs (no wildcard, no `:` magic), and the files of
# a commit as `REV:./PELNAM`, relative to DIR. What git tells of a commit
# (its subject) is written with a backslash as \\ and each control byte
# (below 0x20, TAB included, and 0x7F) as \xNN, as the programs write outside
# text, so that a subject cannot drive the terminal or forge a line.
set -euo pipefail
dir=${1:-.}
(($# > 0)) && shift
pelbank=${PELBANK:-pelbank}
[[ $pelbank == */* ]] && pelbank=$(realpath "$pelbank") # it runs in the scratch directory

# $1 with a backslash as \\ and each control byte as \xNN.
escaped() {
  local LC_ALL=C text=$1 out='' c i
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      \\) out+="\\\\" ;;
      [[:cntrl:]]) printf -v c '\\x%02X' "'$c" && out+=$c ;;
      *) out+=$c ;;
    esac
  done
  printf '%s\n' "$out"
}

# Each line of file $1 escaped, on standard error.
escaped_errors() {
  local line
  while IFS= read -r line || [[ -n $line ]]; do
    escaped "$line" >&2
  done <"$1"
}

if [[ ! -d $dir ]]; then
  echo "bank_history.sh: $(escaped "$dir"): no such directory" >&2
  exit 2
fi
dir=$(realpath -- "$dir" && echo .) && dir=${dir%$'\n.'} # whatever line ends its name holds
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git -C "$dir" rev-parse --git-dir >/dev/null 2>"$scratch/errors" || {
  escaped_errors "$scratch/errors"
  exit 2
}

# The bank of revision $1 into directory $2.
bank_at() {
  local rev=$1 out=$2 file
  rm -rf "$out" && mkdir "$out"
  printf '%23s\r\n' '' >"$out/PELNAM" # the terminator alone: an empty bank
  for file in PELNAM PELDAT; do
    if git -C "$dir" cat-file -e "$rev:./$file" 2>/dev/null; then
      git -C "$dir" cat-file blob "$rev:./$file" >"$out/$file"
    fi
  done
}

# One commit a record, ended by a NUL: a subject may hold any byte but NUL.
status=0
git -C "$dir" log -z --format='%H %h %ad %s' --date=short "$@" -- ':(literal)PELNAM' ':(literal)PELDAT' \
  2>"$scratch/errors" >"$scratch/log" || status=$?
escaped_errors "$scratch/errors"
((status == 0)) || exit 2
while IFS=' ' read -r -d '' hash line; do
  escaped "$line"
  bank_at "$hash^" "$scratch/before" # a first commit has no parent: an empty bank
  bank_at "$hash" "$scratch/after"
  status=0
  (cd "$scratch" && "$pelbank" diff before after) >"$scratch/changes" || status=$?
  sed 's/^/  /' "$scratch/changes"
  ((status < 2)) || echo "  (pelbank diff could not read the bank of this commit)"
done <"$scratch/log"
