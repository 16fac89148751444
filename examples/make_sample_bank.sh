#!/usr/bin/env bash
# Makes the sample bank (examples/PELNAM, examples/PELDAT) by typing each
# material into peltori's Add dialogue and choosing Exit, so that both files
# are exactly what the program writes.
#
#   examples/make_sample_bank.sh [path/to/peltori]    (default build/peltori)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
peltori="$(realpath "${1:-$here/../build/peltori}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One material a line: name | comment | the values of items 1 to 20:
#   1 ZJOZZ  thermal conductivity (W/m K)   11 FCO2  CO2 yield (kg/kg)
#   2 ZCOZZ  specific heat (J/kg K)         12 FCO   CO yield
#   3 VMOZZ  density (kg/m3)                13 FS    smoke yield
#   4 EB     surface emissivity             14 FHC   hydrocarbon yield
#   5 XGAMMA air/fuel mass ratio            15 FH2O  H2O yield
#   6 XGAMAS stoichiometric air/fuel ratio  16 AFIRE fire spread parameter
#   7 CHI    combustion efficiency          17 ZKOIG ignition temperature (K)
#   8 QF     heat of combustion (J/kg)      18 PSI   flame semiapex angle
#   9 QVAP   heat of gasification (J/kg)    19 TBURN burnout time (s)
#  10 ZKOPY  pyrolysis temperature (K)      20 ZUFZZ flame extinction coef. (1/m)
# Items 5, 16, 18, 19 and 20 belong to a fire scenario rather than to the
# material and are left at 0, as are the combustion items (6 to 15, 17) of
# the materials that do not burn.
materials=$(cat <<'EOF'
GYPSUM BOARD|Paper-faced, dry, at 20 C; SFPE Handbook of Fire Protection Eng., 5th ed.|0.17 1000 800 0.9 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
CONCRETE|Normal weight, at 20 C; EN 1992-1-2 (Eurocode 2, structural fire design)|1.33 900 2300 0.7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
PINE|Drysdale, An Introduction to Fire Dynamics, 3rd ed.; SFPE Handbook, 5th ed.|0.14 2850 640 0.9 0 5.9 0.7 1.79E7 1.8E6 573 1.33 0.005 0.015 0.001 0.54 0 623 0 0 0
OAK|Drysdale, An Introduction to Fire Dynamics, 3rd ed.; SFPE Handbook, 5th ed.|0.17 2380 800 0.9 0 5.6 0.7 1.71E7 1.8E6 573 1.27 0.004 0.015 0.001 0.54 0 623 0 0 0
PMMA|Drysdale, An Introduction to Fire Dynamics, 3rd ed.; SFPE Handbook, 5th ed.|0.19 1420 1190 0.9 0 8.3 0.96 2.52E7 1.62E6 553 2.12 0.010 0.022 0.001 0.72 0 573 0 0 0
FLEX. POLYURETHANE FOAM|Drysdale, An Introduction to Fire Dynamics, 3rd ed.; SFPE Handbook, 5th ed.|0.034 1400 20 0.9 0 9.3 0.68 2.6E7 1.22E6 573 1.55 0.010 0.131 0.002 0.84 0 643 0 0 0
GLASS FIBRE INSULATION|Batt, at 20 C; SFPE Handbook of Fire Protection Engineering, 5th ed.|0.04 840 30 0.9 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
STEEL|Carbon steel, at 20 C; EN 1993-1-2 (Eurocode 3, structural fire design)|53.3 440 7850 0.7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
EOF
)

# The answers: the opening pause; then for each material the menu choice A,
# the name and its Y, the comment and its Y, one line a value, the pause
# after the recapitulation, N to the corrections and the list's pause; E.
{
  echo
  while IFS='|' read -r name comment values; do
    [ "${#name}" -le 23 ] || { echo "name longer than 23: $name" >&2; exit 1; }
    [ "${#comment}" -le 75 ] || { echo "comment longer than 75: $comment" >&2; exit 1; }
    read -r -a items <<<"$values"
    [ "${#items[@]}" -eq 20 ] || { echo "$name: ${#items[@]} values, not 20" >&2; exit 1; }
    printf '%s\n' A "$name" Y "$comment" Y "${items[@]}" "" N ""
  done <<<"$materials"
  echo E
} >"$work/answers"

(cd "$work" && "$peltori" <answers >screen)
cp "$work/PELNAM" "$work/PELDAT" "$here/"
echo "wrote $here/PELNAM and $here/PELDAT"
