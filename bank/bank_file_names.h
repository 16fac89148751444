// BankFileNames: the two file names of a bank and the directory that holds
// them, as the program holds them.
#pragma once

#include <string>

#include "bank/data_bank.h"

namespace peltori {

// The two file names, blank-padded variables as the program holds them,
// and the directory that holds them (empty: the current one). Failure
// reports name the files by their names alone.
struct BankFileNames {
  FixedText<20> nameFile{"PELNAM"};
  FixedText<20> valueFile{"PELDAT"};
  std::string directory;
};

}  // namespace peltori
