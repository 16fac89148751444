// pelbank export --format fds|cfast: the bank as Fortran namelist groups
// for the fire models FDS and CFAST, one `&MATL ... /` group per material.
//
//   ! PELTORI data bank in DIR: FDS material groups       (once, first)
//   ! NAME: &REAC HEAT_OF_COMBUSTION=v, ...; no FDS parameter: XGAMAS v, ...
//   &MATL ID='NAME', FYI='COMMENT', CONDUCTIVITY=v, ... /
//
// Each model has its table of parameters (namelist_models.h): the bank
// item, the model's parameter and the power of ten that turns the bank's
// unit into the model's. The comment line names each value that the group
// does not carry, as PARAMETER=VALUE under the group of the model that
// takes it (FDS: &REAC, &SURF, &MATL; CFAST: &CHEM, &FIRE), in that
// model's units, then, after "no FDS parameter: " (or CFAST), those the
// model has no parameter for, by the bank's keys: groups apart by "; ",
// values by ", ", those that are 0 (not given) left out; a material with
// none has no comment line. The heat of combustion named is the effective
// one, QF x CHI (namelist_decimal.h), CHI then taken; where CHI is 0, QF
// with " (CHI not given: QF as complete)". Temperatures and heats are
// worked out in decimal on the bank's five digits.
//
// With a reaction species (export --reactions SPECIES, FDS), a material whose
// ZKOPY and QVAP are set gets after EMISSIVITY: N_REACTIONS=1,
// REFERENCE_TEMPERATURE=ZKOPY in degrees C, HEAT_OF_REACTION=QVAP in kJ/kg,
// SPEC_ID='SPECIES', NU_SPEC=1, and its comment line no &MATL part; a
// material without one of them is written inert, with a warning "written
// inert: ZKOPY is 0" (or QVAP), and the status stays as it is.
// A value is the shortest text that reads back as the same double once
// divided (std::to_chars, exponent letter E). A name or comment loses its
// padding blanks, each byte that is not printable ASCII becomes ? and each
// apostrophe is doubled inside the apostrophes that quote it; a text
// longer than the model's parameter holds is cut, with a warning.
//
// A material whose conductivity, specific heat or density is 0 (not given)
// or negative is no material of either model: it is left out, with a
// warning, and the status is 1. A value that breaks another physical rule
// (physical_rules.h) is written, with a warning. An emissivity of 0 or less
// is left out of the group, so that the model's default applies. No ID is
// written twice: an ID written before gets " N" appended, N the smallest
// number from 2 up that gives an ID not yet written, with a warning.
// Nothing here reads the command line or writes anywhere.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bank/data_bank.h"
#include "pelbank/formats/namelist_models.h"

namespace peltori::pelbank {

struct NamelistRequest {
  FireModel model = FireModel::Fds;
  double thickness = 0;               // metres, for CFAST only: the default
  std::map<int, double> thicknessOf;  // CFAST: a material's own thickness, by number
  std::vector<int> materials;         // numbers 1 to count in the order wanted; empty: all
  std::string directory;              // the bank's directory as given; empty: the current one
  std::optional<std::string> reactionSpecies;  // FDS: SPEC_ID of the one-step reaction
};

struct NamelistExport {
  std::string text;
  std::vector<std::string> warnings;  // one line each, without "pelbank: " or line end
  int status = 0;                     // 0 every material written, 1 some left out
};

NamelistExport ExportNamelist(const DataBank& bank, const NamelistRequest& request);

}  // namespace peltori::pelbank
