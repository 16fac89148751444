// ReadWithoutASaveBetween: the one way a reader (a run that takes no lock)
// reads a bank, so that names of one save never meet values of another.
//
// `readOnce` reads both files. The identity of each (device, inode, size,
// time of change, through the place's directories) is taken before and
// after it; when either file is another one after the read than before,
// or a save's record stands beside the bank (a save under way between its
// renames leaves both files as they are for a while), the read is made
// again, after a wait a little longer each time (1 ms, then 2, 4, ... 64
// ms: 127 ms in all). A save's files that stay try after try with the bank
// unchanged are a save that died, which the next writer puts right: the
// bank is then read as that healing would leave it (PELDAT's temporary in
// place of PELDAT where the save is to be completed), but only when no run
// held the lock between the first look at the files and the read; while
// one does, they are a save under way, however long it takes. `readOnce`
// reads through the place it is given. False when no read could be
// trusted: the reader is to say that the bank is being saved.
#pragma once

#include <functional>

#include "place/bank_place.h"

namespace peltori {

bool ReadWithoutASaveBetween(const BankPlace& place,
                             const std::function<void(const BankPlace&)>& readOnce);

}  // namespace peltori
