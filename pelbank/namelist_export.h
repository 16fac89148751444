// pelbank export --format fds|cfast: the bank as Fortran namelist groups
// for the fire models FDS and CFAST, one `&MATL ... /` group per material.
//
//   ! PELTORI data bank in DIR                        (once, first)
//   ! NAME: QF v JOULES/KG, QVAP v JOULES/KG, ZKOIG v DEG K, FS v ..., FCO v ...
//   &MATL ID='NAME', FYI='COMMENT', CONDUCTIVITY=v, ... /
//
// Each model has its table of parameters: the bank item, the model's
// parameter and the divisor that turns the bank's unit into the model's.
// A value is the shortest text that reads back as the same double once
// divided (std::to_chars, exponent letter E). A name or comment loses its
// padding blanks, each byte that is not printable ASCII becomes ? and each
// apostrophe is doubled inside the apostrophes that quote it; a text
// longer than the model's parameter holds is cut, with a warning.
//
// A material whose conductivity, specific heat or density is 0 (not given)
// or negative is no material of either model: it is left out, with a
// warning, and the status is 1. A value that breaks another physical rule
// (physical_rules.h) is written, with a warning. An emissivity of 0 or less is left out of
// the group, so that the model's default applies. A second material with
// the ID of one written before gets its material number appended, with a
// warning. Nothing here reads the command line or writes anywhere.
#pragma once

#include <string>
#include <vector>

#include "bank/data_bank.h"

namespace peltori::pelbank {

enum class FireModel { Fds, Cfast };

struct NamelistRequest {
  FireModel model = FireModel::Fds;
  double thickness = 0;        // metres, for CFAST only; above 0
  std::vector<int> materials;  // numbers 1 to count in the order wanted; empty: all
  std::string directory;       // the bank's directory as given; empty: the current one
};

struct NamelistExport {
  std::string text;
  std::vector<std::string> warnings;  // one line each, without "pelbank: " or line end
  int status = 0;                     // 0 every material written, 1 some left out
};

NamelistExport ExportNamelist(const DataBank& bank, const NamelistRequest& request);

}  // namespace peltori::pelbank
