#!/usr/bin/env bash
# Loads pelbank's bash completion into bash and completes command lines in a
# directory that holds two bank directories and a CSV file: each line's
# COMPREPLY, sorted, must be exactly the expected words.
#
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir mybank other
touch table.csv

# shellcheck source=/dev/null
source "$completion" || { echo "cannot source $completion"; exit 1; }
[[ $(complete -p pelbank) == "complete -F _pelbank pelbank" ]] ||
  { echo "pelbank is not completed by _pelbank: $(complete -p pelbank 2>&1)"; exit 1; }

failures=0
# expect "COMMAND LINE, the last word being completed (may be empty)" "EXPECTED WORDS"
expect() {
  local line=$1 expected=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _pelbank pelbank "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$( ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: \"$line\": expected [$expected], got [$got]"
    ((failures++))
  fi
}

expect "pelbank " "check diff export import report"
expect "pelbank ex" "export"
expect "pelbank r" "report"
expect "pelbank report -" "--ambient --flux --help --title"
expect "pelbank report --flux " ""
expect "pelbank report --title " ""
expect "pelbank report --flux 35 --title Walls " "mybank other"
expect "pelbank report --ambient 30 m" "mybank"
expect "pelbank report mybank " ""
expect "pelbank -" "--help --version"
expect "pelbank check " "mybank other"
expect "pelbank check my" "mybank"
expect "pelbank check mybank " ""
expect "pelbank check -" "--help"
expect "pelbank export -" "--columns --delimiter --format --help --material --reactions --thickness"
expect "pelbank export --columns ZC" "ZCOZZ"
expect "pelbank export --columns VMOZZ,IT" "$(printf 'VMOZZ,ITEM%s ' {21..40} | sed 's/ $//')"
expect "pelbank export --columns n" "named"
expect "pelbank export --columns EB " "mybank other"
expect "pelbank export --format cfast --thickness " ""
expect "pelbank export --format cfast --thickness 0.01 --material 3 " "mybank other"
expect "pelbank export --material 3 mybank " ""
expect "pelbank export --format " "cfast csv fds json"
expect "pelbank export --format c" "cfast csv"
expect "pelbank export --format=j" "--format=json"
expect "pelbank export --format json " "mybank other"
expect "pelbank export --format json m" "mybank"
expect "pelbank import -" "--delimiter --dry-run --format --help"
expect "pelbank import --format " "cfast csv fds"
expect "pelbank import --format=c" "--format=cfast --format=csv"
expect "pelbank import --format fds " "mybank other table.csv"
expect "pelbank import --format fds table.csv " "mybank other"
expect "pelbank export --format cfast --thickness 1=0.01 " "mybank other"
expect "pelbank export --material " ""
expect "pelbank export --format fds --reactions " ""
expect "pelbank export --format fds --reactions GAS " "mybank other"
expect "pelbank import " "mybank other table.csv"
expect "pelbank import --dry-run t" "table.csv"
expect "pelbank import table.csv " "mybank other"
expect "pelbank import --dry-run table.csv o" "other"
expect "pelbank import table.csv mybank " ""
expect "pelbank import -- -" ""
expect "pelbank frobnicate " ""
expect "pelbank d" "diff"
expect "pelbank diff -" "--format --help"
expect "pelbank diff --format " "csv json"
expect "pelbank diff --format=j" "--format=json"
expect "pelbank diff " "mybank other"
expect "pelbank diff --format csv mybank o" "other"
expect "pelbank diff mybank other " ""
expect "pelbank export --delimiter " "';' ,"
expect "pelbank import --delimiter " "';' ,"
expect "pelbank export --delimiter , " "mybank other"
expect "pelbank import --delimiter ';' " "mybank other table.csv"
expect "pelbank import --delimiter ';' table.csv " "mybank other"

if ((failures > 0)); then
  echo "$failures completions were wrong"
  exit 1
fi
echo "every completion as expected"
