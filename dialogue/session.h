// Session: what the conversation shares from start to Exit.
//
// The units, the bank, the file names and the place of the bank's files
// (its directories, held open from before the lock to the end of the run)
// live as long as the program; the
// answer character and the material number are the two values that one
// operation leaves for the next: the first character of the last answer
// line, and the number last read at a material prompt (or given to the
// material last added), 0 at start. A run ends through `endRun`: EndRun in
// the program, a test's own in a test.
#pragma once

#include <cstdint>

#include "bank/bank_files.h"
#include "bank/data_bank.h"
#include "place/bank_place.h"
#include "recio/end_run.h"
#include "recio/unit.h"

namespace peltori {

struct Session {
  Units units;
  DataBank bank;
  BankFileNames names;
  const BankPlace* place = nullptr;  // set at start, before the lock
  char answer = ' ';
  std::int32_t materialNumber = 0;
  RunEnd endRun = EndRun;
};

}  // namespace peltori
