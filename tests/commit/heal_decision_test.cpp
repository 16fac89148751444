// The healing decision: what a save's record and the files seen now make
// healing do, over the states a crash, a power cut or a hand edit leave.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commit/heal_decision.h"
#include "save_record_support.h"

namespace peltori::testing {
namespace {

// What a file holds, told apart by contents.
enum class Holds { Absent, Old, New, Other, Unreadable };

const Holds AllHolds[] = {Holds::Absent, Holds::Old, Holds::New, Holds::Other, Holds::Unreadable};

// What is seen of each file of the bank and of the save.
struct State {
  Holds name = Holds::Old;
  Holds value = Holds::Old;
  Holds nameTemporary = Holds::Absent;  // Old and New: the old and new PELNAM
  Holds valueTemporary = Holds::Absent;
  Holds secondName = Holds::Absent;
};

// The contents of a bank file the record describes; its old and new
// versions may be the same. Other contents are the old ones' size: a hand
// edit or garbage that only a checksum tells apart.
SeenFile Seen(Holds holds, const std::string& oldBytes, const std::string& newBytes) {
  std::string other = oldBytes;
  other[0] = static_cast<char>(other[0] ^ 1);
  switch (holds) {
    case Holds::Absent: return SeenFile::absent();
    case Holds::Old: return SeenFile::holding(ContentsOf(oldBytes));
    case Holds::New: return SeenFile::holding(ContentsOf(newBytes));
    case Holds::Other: return SeenFile::holding(ContentsOf(other));
    case Holds::Unreadable: return SeenFile::unreadable();
  }
  return {};
}

// One save: its plan and the bytes of the bank before and after it (a
// new PELDAT of "" with noValueFile: a save of 0 materials).
struct Save {
  SavePlan plan = APlan();
  std::string oldNames = OldNames, newNames = NewNames;
  std::string oldValues = OldValues, newValues = NewValues;
  bool oldValueFile = true;  // false: there was no PELDAT before
  bool noValueFile = false;  // a save of 0 materials

  ParsedRecord record(RecordState state = RecordState::Step2Whole) const {
    std::string step1 = SaveRecordStep1(plan);
    SaveContents contents{ContentsOf(oldNames), ContentsOf(newNames),
                          oldValueFile ? FileFacts(ContentsOf(oldValues)) : FileFacts(),
                          noValueFile ? FileFacts() : FileFacts(ContentsOf(newValues))};
    std::string whole = step1 + SaveRecordStep2(step1, contents);
    ParsedRecord parsed = ParseSaveRecord(state == RecordState::Step2Whole   ? whole
                                          : state == RecordState::Step1Whole ? step1
                                          : state == RecordState::Torn       ? step1.substr(0, 40)
                                                                             : "#!/bin/sh\n");
    EXPECT_EQ(parsed.state, state);
    return parsed;
  }

  SeenBank seen(const State& s) const {
    SeenBank bank{plan.nameDirectory, plan.valueDirectory, plan.nameFile, plan.valueFile};
    bank.name = Seen(s.name, oldNames, newNames);
    bank.value = Seen(s.value, oldValues, newValues);
    bank.nameTemporary = Seen(s.nameTemporary, oldNames, newNames);
    bank.valueTemporary = Seen(s.valueTemporary, oldValues, newValues);
    bank.secondName = Seen(s.secondName, oldNames, newNames);
    return bank;
  }
};

Save NamesUnchanged() {
  Save save;
  save.newNames = save.oldNames;
  return save;
}
Save NothingChanged() {
  Save save = NamesUnchanged();
  save.newValues = save.oldValues;
  return save;
}
// A sort: every file keeps its size.
Save SameSizes() {
  Save save;
  save.newNames = "NAMES SORTED\r\n";
  save.oldNames = "SORTED NAMES\r\n";
  save.newValues = "VALUES SORTED\r\n";
  save.oldValues = "SORTED VALUES\r\n";
  return save;
}
Save NoMaterials() {
  Save save;
  save.plan = NoValuePlan();
  save.noValueFile = true;
  return save;
}
Save FirstValueFile() {
  Save save;
  save.oldValueFile = false;
  return save;
}
Save NoHardLinks() {
  Save save;
  save.plan.secondName.reset();
  return save;
}

using enum Holds;
using enum HealVerdict;
using enum SaveFile;
constexpr RecordState Foreign = RecordState::NotARecord;
constexpr RecordState Torn = RecordState::Torn;
constexpr RecordState Step1 = RecordState::Step1Whole;
constexpr RecordState Step2 = RecordState::Step2Whole;
constexpr BankFile Names = BankFile::Names;
constexpr BankFile Values = BankFile::Values;

HealPlan Plan(HealVerdict verdict, bool rename, std::vector<SaveFile> removals) {
  return {verdict, rename, std::move(removals)};
}
HealPlan Refused(BankFile file) {
  HealPlan plan;
  plan.verdict = CannotPutRight;
  plan.changedFile = file;
  return plan;
}

TEST(HealDecision, StatesASaveLeaves) {
  struct Case {
    const char* what;
    Save save;
    RecordState record;
    State state;
    HealPlan expected;
  };
  // clang-format off
  const Case cases[] = {
      // No whole step 1: nothing else of the save can exist.
      {"no save wrote the file", Save{}, Foreign, {New, Other, New, New, Old}, HealPlan{}},
      {"step 1 torn", Save{}, Torn, {}, Plan(RemoveRecord, false, {Record})},
      {"step 1 torn, PELNAM edited since",
       Save{}, Torn, {Other, Other}, Plan(RemoveRecord, false, {Record})},
      // Step 1 whole: the renames never began.
      {"step 1 alone", Save{}, Step1, {}, Plan(Undo, false, {Record})},
      {"step 1, the temporaries half written",
       Save{}, Step1, {Old, Old, Other, Other},
       Plan(Undo, false, {NameTemporary, ValueTemporary, Record})},
      {"step 1, the temporaries and the second name",
       Save{}, Step1, {Old, Old, New, New, Old},
       Plan(Undo, false, {NameTemporary, ValueTemporary, SecondName, Record})},
      {"step 1, PELNAM edited by hand since (never touched)",
       Save{}, Step1, {Other, Other, New}, Plan(Undo, false, {NameTemporary, Record})},
      {"step 1 of 0 materials: a PELDAT temporary it does not name stays",
       NoMaterials(), Step1, {Old, Old, New, New}, Plan(Undo, false, {NameTemporary, Record})},
      {"step 1 without hard links: a file of that name stays",
       NoHardLinks(), Step1, {Old, Old, New, New, Old},
       Plan(Undo, false, {NameTemporary, ValueTemporary, Record})},
      // Step 2 whole, before the first rename.
      {"before the renames",
       Save{}, Step2, {Old, Old, New, New, Old},
       Plan(Undo, false, {NameTemporary, ValueTemporary, SecondName, Record})},
      {"before the renames, the second name not yet made",
       Save{}, Step2, {Old, Old, New, New},
       Plan(Undo, false, {NameTemporary, ValueTemporary, Record})},
      {"PELNAM's temporary lost, PELDAT's kept (a sort)",
       SameSizes(), Step2, {Old, Old, Absent, New, Old},
       Plan(Undo, false, {ValueTemporary, SecondName, Record})},
      // Between the renames and after them.
      {"between the renames",
       Save{}, Step2, {New, Old, Absent, New, Old}, Plan(Complete, true, {SecondName, Record})},
      {"between the renames, no hard links",
       NoHardLinks(), Step2, {New, Old, Absent, New, Old}, Plan(Complete, true, {Record})},
      {"between the renames of a first PELDAT",
       FirstValueFile(), Step2, {New, Absent, Absent, New, Old},
       Plan(Complete, true, {SecondName, Record})},
      // Both files new and no PELDAT temporary: a save that was done, whose
      // leftovers go without a notice.
      {"after both renames",
       Save{}, Step2, {New, New, Absent, Absent, Old},
       Plan(RemoveLeftovers, false, {SecondName, Record})},
      {"after the second name's removal",
       Save{}, Step2, {New, New}, Plan(RemoveLeftovers, false, {Record})},
      // A save of 0 materials leaves PELDAT as it was, whatever it holds.
      {"0 materials, before the rename",
       NoMaterials(), Step2, {Old, Old, New, Absent, Old},
       Plan(Undo, false, {NameTemporary, SecondName, Record})},
      {"0 materials, after the rename",
       NoMaterials(), Step2, {New, Old, Absent, Absent, Old},
       Plan(RemoveLeftovers, false, {SecondName, Record})},
      {"0 materials, PELDAT edited since",
       NoMaterials(), Step2, {New, Other, Absent, New}, Plan(RemoveLeftovers, false, {Record})},
      {"0 materials, no PELDAT at all",
       NoMaterials(), Step2, {New, Absent}, Plan(RemoveLeftovers, false, {Record})},
      // The names or the values the same before and after: the first
      // rename tells the way.
      {"names unchanged, before the renames",
       NamesUnchanged(), Step2, {Old, Old, New, New, Old},
       Plan(Undo, false, {NameTemporary, ValueTemporary, SecondName, Record})},
      {"names unchanged, between the renames",
       NamesUnchanged(), Step2, {New, Old, Absent, New, Old},
       Plan(Complete, true, {SecondName, Record})},
      {"names unchanged, PELDAT's temporary lost",
       NamesUnchanged(), Step2, {New, Old, Absent, Absent, Old},
       Plan(Undo, false, {SecondName, Record})},
      {"nothing changed, before the renames",
       NothingChanged(), Step2, {Old, Old, Old, Old},
       Plan(Undo, false, {NameTemporary, ValueTemporary, Record})},
      {"nothing changed, after the renames",
       NothingChanged(), Step2, {Old, Old, Absent, Absent, Old},
       Plan(RemoveLeftovers, false, {SecondName, Record})},
      // Nothing can be put right: no change, the record kept.
      {"new names over old values, PELDAT's temporary lost",
       Save{}, Step2, {New, Old, Absent, Absent, Old}, Refused(Values)},
      {"a sort between the renames, PELDAT's temporary lost",
       SameSizes(), Step2, {New, Old, Absent, Absent, Old}, Refused(Values)},
      {"a sort, old names beside new values",
       SameSizes(), Step2, {Old, New, Absent, Absent, Old}, Refused(Names)},
      {"PELDAT's temporary is garbage",
       Save{}, Step2, {New, Old, Absent, Other, Old}, Refused(Values)},
      {"PELDAT's temporary cannot be read",
       Save{}, Step2, {New, Old, Absent, Unreadable}, Refused(Values)},
      {"PELDAT edited by hand after the renames",
       Save{}, Step2, {New, Other, Absent, Absent, Old}, Refused(Values)},
      {"PELDAT edited by hand between the renames",
       Save{}, Step2, {New, Other, Absent, New, Old}, Refused(Values)},
      {"PELDAT removed after the renames",
       Save{}, Step2, {New, Absent, Absent, New}, Refused(Values)},
      {"PELNAM edited by hand before the renames",
       Save{}, Step2, {Other, Old, New, New, Old}, Refused(Names)},
      {"PELNAM edited by hand after the renames",
       Save{}, Step2, {Other, New, Absent, Absent, Old}, Refused(Names)},
      {"PELNAM removed", Save{}, Step2, {Absent, New}, Refused(Names)},
      {"PELNAM cannot be read", Save{}, Step2, {Unreadable, Old, New, New}, Refused(Names)},
      {"old names beside new values",
       Save{}, Step2, {Old, New, Absent, Absent, Old}, Refused(Names)},
      {"0 materials, PELNAM edited since", NoMaterials(), Step2, {Other, Old, New}, Refused(Names)},
      // A save of 0 materials whose PELNAM is the old one but whose PELDAT
      // is not: the file changed since is PELDAT.
      {"0 materials, PELDAT edited since, PELNAM old",
       NoMaterials(), Step2, {Old, Other, New}, Refused(Values)},
      {"0 materials, PELDAT removed since, PELNAM old",
       NoMaterials(), Step2, {Old, Absent}, Refused(Values)},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HealPlan plan = DecideHealing(c.save.record(c.record), c.save.seen(c.state));
    EXPECT_EQ(plan.verdict, c.expected.verdict);
    EXPECT_EQ(plan.renameValueTemporary, c.expected.renameValueTemporary);
    EXPECT_EQ(plan.removals, c.expected.removals);
    if (c.expected.verdict == CannotPutRight) {
      EXPECT_EQ(plan.changedFile, c.expected.changedFile);
    }
  }
}

// The files are judged where the bank is now: directories of another
// identity (a copied or restored directory, a file system mounted again)
// heal as the original; a record made for other real file names is no
// record of this bank.
TEST(HealDecision, RecordOfAnotherPlace) {
  struct Case {
    const char* what;
    void (*move)(SeenBank&);
    HealVerdict step1, step2;
  };
  const Case cases[] = {
      {"PELNAM's directory copied", [](SeenBank& s) { s.nameDirectory.inode += 1; }, Undo,
       Complete},
      {"PELDAT's directory copied", [](SeenBank& s) { s.valueDirectory.inode += 1; }, Undo,
       Complete},
      {"both remounted",
       [](SeenBank& s) { s.nameDirectory.device += 1, s.valueDirectory.device += 7; }, Undo,
       Complete},
      {"the real PELNAM's name", [](SeenBank& s) { s.nameFile = "PELNAM.real"; }, LeaveAlone,
       LeaveAlone},
      {"the real PELDAT's name", [](SeenBank& s) { s.valueFile = "values"; }, LeaveAlone,
       LeaveAlone},
  };
  Save save;
  State between{New, Old, Absent, New, Old};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeenBank seen = save.seen(between);
    c.move(seen);
    EXPECT_EQ(DecideHealing(save.record(RecordState::Step1Whole), seen).verdict, c.step1);
    HealPlan plan = DecideHealing(save.record(RecordState::Step2Whole), seen);
    EXPECT_EQ(plan.verdict, c.step2);
    if (c.step2 == Complete) {
      EXPECT_EQ(plan, Plan(Complete, true, {SecondName, Record}));
    }
    EXPECT_EQ(DecideHealing(save.record(RecordState::Torn), seen).verdict, RemoveRecord);
  }
}

// Every combination of what each file holds, for saves of every kind: the
// plan, carried out, leaves exactly the old bank (undone) or the new one
// (completed) and no file of the save; it puts a file in place only when
// its contents are the record's, removes only files the record names that
// exist and hold what the record says, and refuses only a state from which neither bank can be had.
TEST(HealDecision, EveryStateEndsInOneWholeBank) {
  const std::pair<const char*, Save> saves[] = {
      {"one save", Save{}},
      {"a sort", SameSizes()},
      {"names unchanged", NamesUnchanged()},
      {"nothing changed", NothingChanged()},
      {"0 materials", NoMaterials()},
      {"a first PELDAT", FirstValueFile()},
      {"no hard links", NoHardLinks()},
  };
  for (const auto& [what, save] : saves) {
    ParsedRecord record = save.record();
    for (Holds name : AllHolds)
      for (Holds value : AllHolds)
        for (Holds nameTemporary : {Absent, New})
          for (Holds valueTemporary : {Absent, New, Other})
            for (Holds secondName : {Absent, Old}) {
              State state{name, value, nameTemporary, valueTemporary, secondName};
              SCOPED_TRACE(std::string(what) + " " + std::to_string(int(name)) +
                           std::to_string(int(value)) + std::to_string(int(nameTemporary)) +
                           std::to_string(int(valueTemporary)) + std::to_string(int(secondName)));
              SeenBank seen = save.seen(state);
              HealPlan plan = DecideHealing(record, seen);

              // The files, carried through the plan.
              std::map<SaveFile, SeenFile> files{{NameTemporary, seen.nameTemporary},
                                                 {ValueTemporary, seen.valueTemporary},
                                                 {SecondName, seen.secondName},
                                                 {Record, SeenFile::holding({1, 1})}};
              auto holds = [](const SeenFile& f, const FileFacts& facts) {
                return facts ? f.kind == SeenFile::Kind::Present && f.contents == *facts
                             : f.kind == SeenFile::Kind::Absent;
              };
              const SaveContents& c = record.contents;
              SeenFile nameFile = seen.name, valueFile = seen.value;
              FileFacts newValue = record.contents.newValueFile;
              if (plan.renameValueTemporary) {
                ASSERT_TRUE(save.plan.valueTemporary);
                ASSERT_TRUE(newValue);
                EXPECT_EQ(files[ValueTemporary].kind, SeenFile::Kind::Present);
                EXPECT_EQ(files[ValueTemporary].contents, *newValue);
                // Only the old PELDAT, never one changed since, is replaced.
                EXPECT_TRUE(holds(seen.value, c.oldValueFile));
                valueFile = files[ValueTemporary];
                files[ValueTemporary] = SeenFile::absent();
              }
              for (size_t i = 0; i < plan.removals.size(); ++i) {
                SaveFile file = plan.removals[i];
                EXPECT_NE(files[file].kind, SeenFile::Kind::Absent);
                EXPECT_TRUE(file != ValueTemporary || save.plan.valueTemporary);
                EXPECT_TRUE(file != SecondName || save.plan.secondName);
                EXPECT_EQ(file == Record, i + 1 == plan.removals.size());
                files[file] = SeenFile::absent();
              }

              bool oldBank = holds(nameFile, c.oldNameFile) && holds(valueFile, c.oldValueFile);
              // After a save of 0 materials PELDAT is whatever it was.
              bool newBank =
                  holds(nameFile, c.newNameFile) && (!newValue || holds(valueFile, newValue));
              bool noSaveFiles = true;
              for (const auto& [file, seenFile] : files)
                noSaveFiles =
                    noSaveFiles && (seenFile.kind == SeenFile::Kind::Absent ||
                                    (file == ValueTemporary && !save.plan.valueTemporary) ||
                                    (file == SecondName && !save.plan.secondName) ||
                                    // not the save's own: left alone
                                    (file == ValueTemporary && !holds(seenFile, newValue)));
              switch (plan.verdict) {
                case Undo:
                  EXPECT_TRUE(oldBank);
                  EXPECT_TRUE(noSaveFiles);
                  EXPECT_EQ(valueFile.kind, seen.value.kind);
                  break;
                case Complete:
                case RemoveLeftovers:
                  EXPECT_TRUE(newBank);
                  EXPECT_TRUE(noSaveFiles);
                  break;
                case CannotPutRight: {
                  EXPECT_TRUE(plan.removals.empty());
                  EXPECT_FALSE(plan.renameValueTemporary);
                  // Neither bank as it stands, nor the new one by PELDAT's
                  // temporary in place of an old PELDAT.
                  bool temporaryNew =
                      save.plan.valueTemporary && newValue && holds(seen.valueTemporary, newValue);
                  EXPECT_FALSE(oldBank);
                  EXPECT_FALSE(newBank);
                  EXPECT_FALSE(holds(seen.name, c.newNameFile) &&
                               holds(seen.value, c.oldValueFile) && temporaryNew);
                  break;
                }
                case RemoveStale:
                  // Both files overtaken: the bank stays as it is.
                  EXPECT_FALSE(plan.renameValueTemporary);
                  EXPECT_FALSE(holds(nameFile, c.oldNameFile) || holds(nameFile, c.newNameFile));
                  EXPECT_EQ(nameFile.kind, SeenFile::Kind::Present);
                  EXPECT_EQ(valueFile.kind, SeenFile::Kind::Present);
                  EXPECT_TRUE(noSaveFiles);
                  break;
                case LeaveAlone:
                case RemoveRecord:
                  ADD_FAILURE() << "a whole record is never left alone or removed alone";
              }
            }
  }
}

}  // namespace
}  // namespace peltori::testing
