#!/usr/bin/env bash
# pelbank import --format fds at scale: wall time and peak resident memory
# of an import of FDS input files of 10^4, 10^5 and 10^6 lines, each with 50
# &MATL groups spread through it. See bench/README.md.
#
#   bench/namelist_import.sh
#
# Each file is an FDS input as a large model has it: a HEAD, MESH and TIME,
# 50 multi-line MATL groups (a ramp, a reaction and a thickness among their
# parameters, so that each is read whole and warned of), SURF groups naming
# them, and OBST lines (one group per line, with a string) filling the rest,
# one comment line in ten. It is imported with --dry-run into an empty bank:
# the 50 materials fit, so every run reads the whole file and ends with
# status 0.
#
# Environment:
#   BUILD    build directory (default build-bench beside this folder)
#   WORK     where the files are written (default a fresh folder in /dev/shm
#            when it is writable, else in $BUILD)
#   REPS     runs of each size (default 5); the median wall time and the
#            largest peak resident size (GNU time) are shown
#   SIZES    the line counts (default "10000 100000 1000000")
#   PELBANK  a pelbank to measure instead of the one built here
set -euo pipefail

# shellcheck source=bench/import_runs.sh
source "$(dirname "$0")/import_runs.sh"

empty="$WORK/empty"
mkdir -p "$empty"
printf '%23s\r\n' '' >"$empty/PELNAM"

input() {  # input LINES FILE
  awk -v lines="$1" 'BEGIN {
    print "&HEAD CHID=\047large\047, TITLE=\047A large model with &MATL in its title\047 /"
    print "&MESH IJK=400,300,240, XB=0.0,40.0,0.0,30.0,0.0,24.0 /"
    print "&TIME T_END=1800. /"
    n = 3; every = int((lines - 3) / 50)
    for (m = 1; m <= 50; ++m) {
      printf "&MATL ID=\047MATERIAL %d\047\n", m
      printf "      FYI=\047from the handbook, table %d\047\n", m
      print  "      CONDUCTIVITY=0.16, SPECIFIC_HEAT=1.2, DENSITY=1400., EMISSIVITY=0.9"
      print  "      SPECIFIC_HEAT_RAMP=\047c_pvc\047, N_REACTIONS=1, A(1)=8.5E12, E(1)=1.88E5"
      print  "      HEAT_OF_COMBUSTION(1,1)=24450., THICKNESS=0.0125 /"
      printf "&SURF ID=\047SURFACE %d\047, MATL_ID=\047MATERIAL %d\047, THICKNESS=0.01 /\n", m, m
      n += 6
      for (i = 6; i < every && n < lines; ++i) {
        if (i % 10 == 0) print "Furniture of the open-plan office, row by row:"
        else printf "&OBST XB=%d.0,%d.5,0.0,1.0,0.0,0.8, SURF_ID=\047SURFACE %d\047 /\n", i % 40, i % 40, m
        ++n
      }
    }
    for (; n < lines; ++n) print "&OBST XB=1.0,1.5,0.0,1.0,0.0,0.8, SURF_ID=\047SURFACE 1\047 /"
  }' >"$2"
}

print_heading lines
for lines in ${SIZES:-10000 100000 1000000}; do
  fds="$WORK/input-$lines.fds"
  input "$lines" "$fds"
  measure "$lines" "$fds" import --format fds --dry-run "$fds" "$empty"
  rm -f "$fds"
done
