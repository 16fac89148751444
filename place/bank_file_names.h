// BankFileNames: the two file names of a bank and the directory that holds
// them, as the program holds them.
#pragma once

#include <string>

#include "recio/fixed_text.h"
#include "recio/unit.h"

namespace peltori {

// The two file names, blank-padded variables as the program holds them,
// and the directory that holds them (empty: the current one). Failure
// reports name the files by their names alone.
// One of the two files of a bank.
enum class BankFile { Names, Values };

struct BankFileNames {
  FixedText<20> nameFile{"PELNAM"};
  FixedText<20> valueFile{"PELDAT"};
  std::string directory;
};

// The file that a setting above names, as the file system and the failure
// reports know it: the setting read as a name variable, without its blank
// padding ("PELNAM"). The one place where a setting becomes a file name.
inline std::string FileNameOf(const FixedText<20>& setting) {
  return std::string(UnitFileName(setting.view()));
}

}  // namespace peltori
