// pelbank import --format fds|cfast: the MATL groups of a model's input
// file as rows of an import (import_table.h), which the planner then adds
// and replaces as it does a CSV table's.
//
// What becomes what is the inverse of the export's table (namelist_models.h):
//   ID                                   name; longer than 23 characters: cut,
//                                        with a warning; where cutting makes
//                                        two IDs of the file one name, the
//                                        later ones end in " N" (N from 2 up,
//                                        the name cut further to make room)
//   FYI (FDS); MATERIAL, else FYI when   comment; longer than 75: cut, with a
//     MATERIAL is absent or 'NULL' (CFAST)  warning
//   CONDUCTIVITY, SPECIFIC_HEAT (kJ to J), DENSITY, EMISSIVITY
//                                        ZJOZZ, ZCOZZ, VMOZZ, EB; an EMISSIVITY
//                                        of 0 is stored, with a warning
//   HEAT_OF_COMBUSTION (FDS, kJ to J)    QF, when the group gives it one value
// A unit is changed by moving the decimal point of the value as written.
// A parameter absent from a group (or given a null value) is not given:
// a replaced material keeps its value. Every other parameter (a ramp, a
// thickness, reactions, names of older versions) is named in a warning with
// its value as the file gives it. Errors: a group without ID; a parameter
// of the bank with a subscript, several values, or a value of the wrong
// kind; a value beyond a double; an ID or text that holds a Ctrl-Z or any
// other control byte (below 0x20 but TAB, and 0x7F), told at its string.
// Two groups with one ID: the later one is taken, with a warning. The
// physical rules (physical_rules.h) warn of the values of each group as of
// a table's row, at the parameter, when the plan is made (planner/import_plan.h).
#pragma once

#include <string>

#include "pelbank/formats/import_table.h"
#include "pelbank/formats/namelist_models.h"
#include "pelbank/formats/namelist_reader.h"

namespace peltori::pelbank {

// Reads every MATL group of `reader` (named `file` in findings). A source
// that fails to read ends the table there (the reader tells why).
ImportTable ReadNamelistTable(NamelistReader& reader, FireModel model, const std::string& file);

}  // namespace peltori::pelbank
