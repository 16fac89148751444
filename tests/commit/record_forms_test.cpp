// The forms each slot of a save's record may hold, and the sizes its step 2
// may claim: a record that breaks any of them is no record of this bank.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commit/record_trust.h"
#include "save_record_support.h"

namespace peltori::testing {
namespace {

// Puts a save's record through the writer and the parser, then asks RecordFormsHold whether the
// result may belong to this bank. The starting point is the plan and contents of
// save_record_support.h, which pass, so a refusal comes from what the case changed. The tests vary
// the slots of the plan, then the file name the record is found under, then the sizes in step 2.
// The id inside this constant must stay the one APlan writes, or the cases that should hold fail.
const std::string Name = "PELNAM.0123456789abcdef.save";

// Null contents give a record of step 1 alone. Step 2 is made from the text of step 1 because its
// closing checksum covers both steps, so the edit to the plan must come before either is written.
ParsedRecord Parsed(const SavePlan& plan, const SaveContents* contents) {
  std::string text = SaveRecordStep1(plan);
  if (contents) text += SaveRecordStep2(text, *contents);
  return ParseSaveRecord(text);
}

TEST(RecordForms, EverySlotHoldsItsOwnFormAlone) {
  struct Case {
    const char* what;
    // Works on a fresh plan for each case, so edits do not add up.
    std::function<void(SavePlan&)> edit;
    bool holds;
  };
  const Case cases[] = {
      {"the save's own forms", [](SavePlan&) {}, true},
      {"no second name (no hard links)", [](SavePlan& p) { p.secondName.reset(); }, true},
      {"no PELDAT temporary (0 materials)", [](SavePlan& p) { p.valueTemporary.reset(); }, true},
      {"directories of another place (not compared)",
       [](SavePlan& p) {
         // RecordFormsHold is handed file names but no directory, so it has nothing to hold these
         // numbers against.
         p.nameDirectory = p.valueDirectory = {1, 2};
       },
       true},
      {"id: another", [](SavePlan& p) { p.id = "fedcba9876543210"; }, false},
      {"id: uppercase", [](SavePlan& p) { p.id = "0123456789ABCDEF"; }, false},
      {"id: empty", [](SavePlan& p) { p.id = ""; }, false},
      {"name file: another", [](SavePlan& p) { p.nameFile = "names"; }, false},
      {"name file: a path", [](SavePlan& p) { p.nameFile = "../PELNAM"; }, false},
      {"value file: another", [](SavePlan& p) { p.valueFile = "values"; }, false},
      {"value file: PELNAM", [](SavePlan& p) { p.valueFile = "PELNAM"; }, false},
      {"name temporary: another file", [](SavePlan& p) { p.nameTemporary = "notes.txt"; }, false},
      {"name temporary: the lock file", [](SavePlan& p) { p.nameTemporary = "PELNAM.lock"; },
       false},
      {"name temporary: PELNAM itself", [](SavePlan& p) { p.nameTemporary = "PELNAM"; }, false},
      {"name temporary: PELDAT", [](SavePlan& p) { p.nameTemporary = "PELDAT"; }, false},
      {"name temporary: the record itself", [](SavePlan& p) { p.nameTemporary = Name; }, false},
      {"name temporary: the second name's form",
       [](SavePlan& p) { p.nameTemporary = "PELNAM.0123456789abcdef.old"; }, false},
      {"name temporary: PELDAT's form",
       [](SavePlan& p) { p.nameTemporary = "PELDAT.0123456789abcdef.tmp"; }, false},
      {"name temporary: another id",
       [](SavePlan& p) { p.nameTemporary = "PELNAM.fedcba9876543210.tmp"; }, false},
      {"name temporary: through a directory",
       [](SavePlan& p) { p.nameTemporary = "../PELNAM.0123456789abcdef.tmp"; }, false},
      {"name temporary: an absolute path",
       [](SavePlan& p) { p.nameTemporary = "/tmp/PELNAM.0123456789abcdef.tmp"; }, false},
      {"second name: PELNAM itself", [](SavePlan& p) { p.secondName = "PELNAM"; }, false},
      {"second name: the lock file", [](SavePlan& p) { p.secondName = "PELNAM.lock"; }, false},
      {"second name: the temporary's form",
       [](SavePlan& p) { p.secondName = "PELNAM.0123456789abcdef.tmp"; }, false},
      {"second name: another id", [](SavePlan& p) { p.secondName = "PELNAM.fedcba9876543210.old"; },
       false},
      {"second name: through a directory",
       [](SavePlan& p) { p.secondName = "sub/PELNAM.0123456789abcdef.old"; }, false},
      {"value temporary: PELDAT itself", [](SavePlan& p) { p.valueTemporary = "PELDAT"; }, false},
      {"value temporary: another file", [](SavePlan& p) { p.valueTemporary = "notes.txt"; }, false},
      {"value temporary: PELNAM's form",
       [](SavePlan& p) { p.valueTemporary = "PELNAM.0123456789abcdef.tmp"; }, false},
      {"value temporary: another id",
       [](SavePlan& p) { p.valueTemporary = "PELDAT.fedcba9876543210.tmp"; }, false},
      {"value temporary: the lock file", [](SavePlan& p) { p.valueTemporary = "PELNAM.lock"; },
       false},
      {"value temporary: through a directory",
       [](SavePlan& p) { p.valueTemporary = "../PELDAT.0123456789abcdef.tmp"; }, false},
  };
  const SaveContents contents = SomeContents();
  for (const Case& c : cases) {
    SavePlan plan = APlan();
    c.edit(plan);
    // Each case is judged at both stages, with the same answer expected: the forms bind as soon as
    // step 1 is whole. The cast gives both list elements one type, without which the loop's list
    // could not be deduced.
    for (const SaveContents* step2 : {static_cast<const SaveContents*>(nullptr), &contents}) {
      ParsedRecord record = Parsed(plan, step2);
      // The parser turns some of these down by itself, as FactsNoSaveWrites shows for an empty id
      // or a temporary named PELNAM. The expectation inside keeps a case marked as holding from
      // slipping through this branch unjudged.
      if (record.state == RecordState::NotARecord) {
        // A slot the record's text cannot carry is no record already.
        EXPECT_FALSE(c.holds) << c.what;
        continue;
      }
      EXPECT_EQ(RecordFormsHold(record, Name, "PELNAM", "PELDAT"), c.holds)
          << c.what << (step2 ? ", step 2" : ", step 1");
    }
  }
}

// The record stays the same and its file name changes. The id in the name must be 16 lower-case
// hex digits and also equal the id in the record: fedcba9876543210 has the right form but is
// another save's, while 15 digits, 17 digits or a final g fail on form.
TEST(RecordForms, TheRecordsOwnNameGivesTheId) {
  const ParsedRecord record = Parsed(APlan(), nullptr);
  struct Case {
    const char* name;
    bool holds;
  };
  const Case cases[] = {
      {"PELNAM.0123456789abcdef.save", true},
      {"PELNAM.fedcba9876543210.save", false},
      {"PELNAM.0123456789ABCDEF.save", false},
      {"PELNAM.0123456789abcde.save", false},
      {"PELNAM.0123456789abcdef0.save", false},
      {"PELNAM.x.save", false},
      {"PELNAM..save", false},
      {"PELDAT.0123456789abcdef.save", false},
      {"PELNAM.0123456789abcdeg.save", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecordFormsHold(record, c.name, "PELNAM", "PELDAT"), c.holds) << c.name;
  // A torn record has no slots to judge: only its name's form is.
  ParsedRecord torn = ParseSaveRecord(SaveRecordStep1(APlan()).substr(0, 30));
  // The two checks below mean something only for a torn record. The 30 characters kept are the 22
  // of the first line, with its line end, and "id 01234", so the id is cut short.
  ASSERT_EQ(torn.state, RecordState::Torn);
  // With no whole id to compare, a name of the right form is enough.
  EXPECT_TRUE(RecordFormsHold(torn, Name, "PELNAM", "PELDAT"));
  EXPECT_FALSE(RecordFormsHold(torn, "PELNAM.x.save", "PELNAM", "PELDAT"));
}

// The limits apply to the new files' sizes and are inclusive: a file exactly at its limit holds
// and one byte more does not. Each limit is tried alone, so neither can stand in for the other.
TEST(RecordForms, Step2ClaimsNoMoreThanASaveOf50MaterialsWrites) {
  struct Case {
    const char* what;
    // 64 bits wide, since the 6000000000 case is past the 4294967295 that 32 bits can hold.
    std::uint64_t names, values;
    bool holds;
  };
  const Case cases[] = {
      {"both at the bound", LargestNameFile, LargestValueFile, true},
      {"PELNAM one byte over", LargestNameFile + 1, LargestValueFile, false},
      {"PELDAT one byte over", LargestNameFile, LargestValueFile + 1, false},
      {"PELDAT of 6 GB", 100, 6000000000ULL, false},
  };
  for (const Case& c : cases) {
    SaveContents contents = SomeContents();
    // The checksum can be any number here: no file is read to compare it with, and the record's
    // own check line is worked out over whatever is written.
    contents.newNameFile = FileContents{c.names, 1};
    contents.newValueFile = FileContents{c.values, 1};
    EXPECT_EQ(RecordFormsHold(Parsed(APlan(), &contents), Name, "PELNAM", "PELDAT"), c.holds)
        << c.what;
  }
  // The old files' sizes are what the bank held: not bounded.
  SaveContents contents = SomeContents();
  // The same size that is refused for the new PELDAT above is accepted for the old one.
  contents.oldValueFile = FileContents{6000000000ULL, 1};
  EXPECT_TRUE(RecordFormsHold(Parsed(APlan(), &contents), Name, "PELNAM", "PELDAT"));
}

}  // namespace
}  // namespace peltori::testing
