// Sort: the bank in ascending order of names, each material moving whole
// (name, comment, all 40 values).
//
// Names are compared as 23 bytes from the left, each an unsigned code: the
// blank sorts below digits and letters, capitals below lowercase. For each
// slot in turn every later slot is scanned; a lower name found there trades
// places with the one in the slot, and the scan starts again just after the
// slot. Equal names are never exchanged, but this sequence of exchanges can
// still change their order (X1, X2, W ends as W, X2, X1).
#include <cstring>
#include <utility>

#include "bank/data_bank.h"
#include "dialogue/answers.h"
#include "dialogue/operations.h"
#include "dialogue/screens.h"

namespace peltori {

namespace {

bool NameBelow(const MaterialName& a, const MaterialName& b) {
  // memcmp compares the bytes as unsigned characters.
  return std::memcmp(a.data(), b.data(), NameWidth) < 0;
}

}  // namespace

void SortDataBank(Session& session) {
  Show(session, screens::Sorting);
  DataBank& bank = session.bank;
  for (int slot = 1; slot <= bank.count; ++slot) {
    int later = slot + 1;
    while (later <= bank.count) {
      if (NameBelow(bank.slot(later).name, bank.slot(slot).name)) {
        std::swap(bank.slot(slot), bank.slot(later));
        later = slot + 1;
      } else {
        ++later;
      }
    }
  }
}

}  // namespace peltori
