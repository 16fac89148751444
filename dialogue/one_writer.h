// One writer at a time on the bank, at the program's start.
//
// Every end here goes through the session's RunEnd.
// TakeBankLock: before the banner, the run takes the lock of the bank at
// the session's place and holds it to its end. When another run holds it, this run ends at once
// with status 4, on standard error
//   peltori: the data bank in DIR is in use by another run (process N); nothing was changed
// (without the process part when the system cannot tell it), nothing on
// the screen and no file touched. Where the bank could be saved, a lock
// file that is no regular file, cannot be opened or cannot be locked ends
// it the same way:
//   peltori: cannot lock the data bank in DIR: PELNAM.lock is not a regular file; nothing was
//   changed
// A bank that cannot be saved (a directory this user may not write), or a
// file system without locks (said once on standard error), lets the run go
// on without the lock.
// TellUnsavableBank: after the lock's lines and before the banner, a bank
// this run cannot save (bank_savable.h) is said in one line:
//   peltori: the data bank in DIR cannot be saved: REASON; changes cannot be kept
// and the run goes on, to list and view; true then.
// HealBank: under the lock (BankLock::heal, which heals nothing without
// it, but for a file system without locks), before the load, an
// interrupted save is completed or undone, and the screen tells it once; a
// heal that fails ends with the failure report, one that cannot be put
// right with a line that says how to go on:
//   peltori: an interrupted save in DIR cannot be put right: PELNAM was changed since;
//   nothing was changed (remove DIR/PELNAM.<id>.save to keep the bank as it is)
// A run that cannot save the bank heals nothing.
#pragma once

#include "bank/bank_lock.h"
#include "dialogue/session.h"

namespace peltori {

void TakeBankLock(Session& session, BankLock& lock);
bool TellUnsavableBank(const BankPlace& place);
void HealBank(Session& session, const BankLock& lock);

}  // namespace peltori
