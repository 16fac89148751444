// pelbank export --format fds|cfast: the bank as Fortran namelist groups
// for the fire models FDS and CFAST, one `&MATL ... /` group per material.
//
//   ! PELTORI data bank in DIR: FDS material groups       (once, first)
//   ! NAME: QF v KJ/KG, QVAP v KJ/KG, ZKOIG v DEG C, FS v, FCO v
//   &MATL ID='NAME', FYI='COMMENT', CONDUCTIVITY=v, ... /
//
// Each model has its table of parameters (namelist_models.h): the bank
// item, the model's parameter and the power of ten that turns the bank's
// unit into the model's. The comment line gives the values that a plain
// material group has no place for, in the models' units, those that are 0
// (not given) left out; a material with none has no comment line.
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
};

struct NamelistExport {
  std::string text;
  std::vector<std::string> warnings;  // one line each, without "pelbank: " or line end
  int status = 0;                     // 0 every material written, 1 some left out
};

NamelistExport ExportNamelist(const DataBank& bank, const NamelistRequest& request);

}  // namespace peltori::pelbank
