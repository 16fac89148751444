// Whether a file named like a save's record is one, and what it may make
// healing do: the one judgement that healing at start and in an import,
// pelbank check's report and its list of strays, and the readers' "a save
// is beside the bank" all go by. A file it rejects is no record for every
// one of them: left alone, never removed, never stopping a run.
//
// A record is believed only when
// - it is a regular file of one link in the directory of the real PELNAM,
//   looked at without following a link and opened as the same file;
// - its owner is trusted: the run's effective user, root, or the owner of
//   the real PELNAM (where there is one);
// - each slot of its step 1 holds exactly the form a save writes there,
//   with the id of the record's own name (16 lowercase hexadecimal digits):
//   the real PELNAM and PELDAT, "<PELNAM>.<id>.tmp", "<PELNAM>.<id>.old" or
//   none, "<PELDAT>.<id>.tmp" or none;
// - its step 2, where whole, claims no new PELNAM larger than 5,025 bytes
//   and no new PELDAT larger than 20,100 (what a save of 50 materials
//   writes).
// A step 1 cut short (its check line fails) is torn, a record still, once
// its kind, owner and name pass.
//
// LookAtFile looks at a file a record names, or at a bank file, for the
// healing decision (heal_decision.h): its kind, links, owner, identity,
// size, and its checksum, read in pieces and taken only where its size is
// one the record gives.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commit/heal_decision.h"
#include "commit/save_record.h"
#include "commit/save_strays.h"
#include "place/bank_place.h"

namespace peltori {

// The largest bank files a save writes: 50 materials.
constexpr std::uint64_t LargestNameFile = 5025;
constexpr std::uint64_t LargestValueFile = 20100;

// Whether the slots and sizes of `record` (read from the file
// `recordName`) are those a save of the bank whose real files are
// `nameFile` and `valueFile` writes. A torn or no record has none to judge:
// only the form of its own name is.
bool RecordFormsHold(const ParsedRecord& record, std::string_view recordName,
                     std::string_view nameFile, std::string_view valueFile);

// The owners whose records this run believes: its effective user, root,
// and the owner of the real PELNAM where it exists.
std::vector<std::uint32_t> TrustedOwners(const BankPlace& place);

// The file `name` of the real PELNAM's directory, judged. `failed` is set
// when it could not be read though it may be a save's record (a read that
// failed after it was opened): what it says is not known.
FoundRecord ReadRecordFile(const BankPlace& place, const std::string& name,
                           const std::vector<std::uint32_t>& trusted, bool& failed);

// What is seen of the file `name` in the directory of `where`. `followLink`
// false: a link is not followed (a file a record names); true for the
// bank's real files. The checksum is taken only when the size is one of
// `sizes`, or always when `sizes` is null. `failed` is set when a look
// failed for another reason than what the file is (not one this user may
// read, a link): what the file holds is then not known.
SeenFile LookAtFile(const BankPlace& place, const BankPlace::File& where, const std::string& name,
                    bool followLink, const std::vector<std::uint64_t>* sizes, bool& failed);

}  // namespace peltori
