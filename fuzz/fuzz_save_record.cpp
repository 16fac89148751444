// Fuzz target: a save's record read from arbitrary bytes, and the healing
// decision on what it holds.
//
// A record read as whole at a step is written again from its facts to the
// same facts; a whole step 1 never names a bank file as one of the save's;
// every plan for a record of a save ends with the record's removal, and a
// plan that changes nothing removes nothing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commit/heal_decision.h"
#include "commit/save_record.h"

using namespace peltori;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

SeenFile SeenOf(std::uint8_t code, const FileFacts& a, const FileFacts& b) {
  switch (code % 5) {
    case 0: return SeenFile::absent();
    case 1: return SeenFile::unreadable();
    case 2: return a ? SeenFile::holding(*a) : SeenFile::absent();
    case 3: return b ? SeenFile::holding(*b) : SeenFile::absent();
    default: return SeenFile::holding({code, code});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParsedRecord parsed = ParseSaveRecord(bytes);
  if (parsed.state == RecordState::Step1Whole || parsed.state == RecordState::Step2Whole) {
    const SavePlan& plan = parsed.plan;
    Require(plan.nameTemporary != plan.nameFile && plan.nameTemporary != plan.valueFile);
    std::string step1 = SaveRecordStep1(plan);
    ParsedRecord again = ParseSaveRecord(step1);
    Require(again.state == RecordState::Step1Whole && again.plan == plan);
    if (parsed.state == RecordState::Step2Whole) {
      again = ParseSaveRecord(step1 + SaveRecordStep2(step1, parsed.contents));
      Require(again.state == RecordState::Step2Whole && again.contents == parsed.contents);
    }
  }
  // What is seen of the files, from the input's last bytes.
  std::uint8_t codes[5] = {};
  for (size_t i = 0; i < 5 && i < size; ++i) codes[i] = data[size - 1 - i];
  const SaveContents& c = parsed.contents;
  SeenBank seen{parsed.plan.nameDirectory, parsed.plan.valueDirectory, parsed.plan.nameFile,
                parsed.plan.valueFile};
  seen.name = SeenOf(codes[0], c.oldNameFile, c.newNameFile);
  seen.value = SeenOf(codes[1], c.oldValueFile, c.newValueFile);
  seen.nameTemporary = SeenOf(codes[2], c.oldNameFile, c.newNameFile);
  seen.valueTemporary = SeenOf(codes[3], c.oldValueFile, c.newValueFile);
  seen.secondName = SeenOf(codes[4], c.oldNameFile, c.newNameFile);
  HealPlan plan = DecideHealing(parsed, seen);
  bool changesNothing =
      plan.verdict == HealVerdict::LeaveAlone || plan.verdict == HealVerdict::CannotPutRight;
  Require(changesNothing == plan.removals.empty());
  Require(changesNothing || plan.removals.back() == SaveFile::Record);
  Require(!plan.renameValueTemporary || plan.verdict == HealVerdict::Complete);
  return 0;
}
