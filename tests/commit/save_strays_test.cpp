// Files that look like a save's: which of them no record names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commit/save_strays.h"
#include "save_record_support.h"

namespace peltori::testing {
namespace {

// Checks how leftover files of a save are told apart from the rest of a directory.
// LooksLikeSaveFile judges a name alone, and StrayFiles takes a listing with the records found and
// returns the save-like names that no record accounts for. The second test writes and parses real
// record text for each state, then compares results in listing order. These two base names serve
// both tests.
const std::vector<std::string> Bases{"PELNAM", "PELDAT"};

TEST(SaveStrays, NamesThatLookLikeASavesFile) {
  struct Case {
    const char* name;
    bool looks;
  };
  // The name must start with a whole base and a dot and end in .tmp, .old or .save. What lies
  // between is free and may be missing, so a user's PELNAM.2023.old looks like a save's file too,
  // though RecordFormsHold would not take 2023 for an id. Case counts, and PELNAMX is not PELNAM.
  const Case cases[] = {
      {"PELNAM.0123456789abcdef.tmp", true},
      {"PELDAT.0123456789abcdef.tmp", true},
      {"PELNAM.0123456789abcdef.old", true},
      {"PELNAM.0123456789abcdef.save", true},
      {"PELNAM.2023.old", true},
      {"PELDAT.1.tmp", true},
      {"PELNAM.12345.tmp", true},
      {"PELNAM.my backup.old", true},
      {"PELNAM.old", true},
      {"PELDAT..save", true},
      {"PELNAM", false},
      {"PELDAT", false},
      {"PELNAM.lock", false},
      {"PELNAM.tmp.bak", false},
      {"PELNAMX.1.tmp", false},
      {"pelnam.1.tmp", false},
      {"OTHER.1.tmp", false},
      {"PELNAM.", false},
      {"PELNAMtmp", false},
      {"x.PELNAM.1.tmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeSaveFile(c.name, Bases), c.looks) << c.name;
  // A base may hold a dot of its own, so names cannot be split at their first dot.
  EXPECT_TRUE(LooksLikeSaveFile("names.txt.0123456789abcdef.tmp", {"names.txt"}));
  EXPECT_FALSE(LooksLikeSaveFile("PELNAM.1.tmp", {}));
}

TEST(SaveStrays, FilesNoRecordNames) {
  // The same numbers as in APlan, which makes the plan's files belong to this directory.
  const DirectoryIdentity here{2049, 131073};
  const DirectoryIdentity elsewhere{2050, 7};
  SavePlan plan = APlan();  // in `here`
  SavePlan linked = APlan();
  linked.id = "fedcba9876543210";
  linked.nameTemporary = "PELNAM.fedcba9876543210.tmp";
  linked.secondName = "PELNAM.fedcba9876543210.old";
  linked.valueTemporary = "PELDAT.fedcba9876543210.tmp";
  linked.valueDirectory = elsewhere;  // PELDAT a link into another directory

  // Makes a record in the wanted state, lying in `here` under the name its id gives. Torn keeps 30
  // characters, enough for the whole first line and part of the id.
  auto found = [&](const SavePlan& p, RecordState state) {
    std::string step1 = SaveRecordStep1(p);
    std::string text = state == RecordState::Step2Whole
                           ? step1 + SaveRecordStep2(step1, SomeContents())
                       : state == RecordState::Step1Whole ? step1
                       : state == RecordState::Torn       ? step1.substr(0, 30)
                                                          : std::string("not a record\n");
    FoundRecord f{here, SaveRecordName("PELNAM", p.id), ParseSaveRecord(text)};
    // The real PELDAT's directory now: where the plan made it.
    f.valueDirectory = p.valueDirectory;
    // Makes sure the text really parsed to the state the case is about.
    EXPECT_EQ(f.record.state, state);
    return f;
  };
  // The same save's record in a copy of its directory: the directories it
  // gives are the original's.
  auto copied = [&](RecordState state) {
    SavePlan original = plan;
    original.nameDirectory = original.valueDirectory = {2049, 99};
    FoundRecord f = found(original, state);
    // found() took this from the plan, which now gives the original's directory. In the copy
    // PELDAT lies beside the record, and its temporary is expected to be accounted for here.
    f.valueDirectory = here;
    return f;
  };
  // One listing serves every case, so results differ only through the directory and the records.
  // It has no PELNAM.fedcba9876543210.old although the linked plan names one: a named file that is
  // absent is no stray.
  const std::vector<std::string> listing{
      "PELNAM",
      "PELDAT",
      "PELNAM.lock",
      "PELNAM.0123456789abcdef.save",
      "PELNAM.0123456789abcdef.tmp",
      "PELNAM.0123456789abcdef.old",
      "PELDAT.0123456789abcdef.tmp",
      "PELNAM.fedcba9876543210.save",
      "PELNAM.fedcba9876543210.tmp",
      "PELDAT.fedcba9876543210.tmp",
      "PELNAM.2023.old",
      "PELDAT.0123456789abcdef.old",
  };
  // Save-like names that none of the plans gives, so they are strays in every case. The second
  // carries a real id, but a plan has an .old name for PELNAM only.
  const std::vector<std::string> userFiles{"PELNAM.2023.old", "PELDAT.0123456789abcdef.old"};
  auto plus = [&](std::vector<std::string> names) {
    names.insert(names.end(), userFiles.begin(), userFiles.end());
    return names;
  };
  const std::vector<std::string> ownSave{
      "PELNAM.0123456789abcdef.save", "PELNAM.0123456789abcdef.tmp", "PELNAM.0123456789abcdef.old",
      "PELDAT.0123456789abcdef.tmp"};
  const std::vector<std::string> linkedSave{
      "PELNAM.fedcba9876543210.save", "PELNAM.fedcba9876543210.tmp", "PELDAT.fedcba9876543210.tmp"};
  // StrayFiles is compared as an ordered vector, so the cases may list names in any order and are
  // sorted here. A name that is not in the listing drops out, so expected names must be spelled as
  // they are there.
  auto inListingOrder = [&](std::vector<std::string> names) {
    std::vector<std::string> ordered;
    for (const std::string& n : listing)
      if (std::find(names.begin(), names.end(), n) != names.end()) ordered.push_back(n);
    return ordered;
  };
  struct Case {
    const char* what;
    DirectoryIdentity directory;
    std::vector<FoundRecord> records;
    std::vector<std::string> strays;
  };
  // Nine of the twelve listed names: all but PELNAM, PELDAT and PELNAM.lock.
  std::vector<std::string> everySaveLike = plus(ownSave);
  everySaveLike.insert(everySaveLike.end(), linkedSave.begin(), linkedSave.end());
  // For the listing of `elsewhere`, both records lie in `here`, and only the linked save's PELDAT
  // temporary is accounted for. That leaves eight of the nine save-like names as strays, the
  // record files among them.
  const Case cases[] = {
      {"no record", here, {}, everySaveLike},
      {"a whole record names its files here",
       here,
       {found(plan, RecordState::Step2Whole)},
       plus(linkedSave)},
      {"step 1 names the files too",
       here,
       {found(plan, RecordState::Step1Whole)},
       plus(linkedSave)},
      {"both records; PELDAT's temporary of the linked one is elsewhere",
       here,
       {found(plan, RecordState::Step2Whole), found(linked, RecordState::Step2Whole)},
       plus({"PELDAT.fedcba9876543210.tmp"})},
      {"a torn record names itself alone",
       here,
       {found(plan, RecordState::Torn)},
       plus({"PELNAM.0123456789abcdef.tmp", "PELNAM.0123456789abcdef.old",
             "PELDAT.0123456789abcdef.tmp", "PELNAM.fedcba9876543210.save",
             "PELNAM.fedcba9876543210.tmp", "PELDAT.fedcba9876543210.tmp"})},
      {"a record in a copied directory names its files where it is",
       here,
       {copied(RecordState::Step2Whole)},
       plus(linkedSave)},
      {"step 1 in a copied directory likewise",
       here,
       {copied(RecordState::Step1Whole)},
       plus(linkedSave)},
      {"a file that is no record names nothing, itself included",
       here,
       {found(plan, RecordState::NotARecord)},
       everySaveLike},
      {"the listing of another directory",
       elsewhere,
       {found(plan, RecordState::Step2Whole), found(linked, RecordState::Step2Whole)},
       plus({"PELNAM.0123456789abcdef.save", "PELNAM.0123456789abcdef.tmp",
             "PELNAM.0123456789abcdef.old", "PELDAT.0123456789abcdef.tmp",
             "PELNAM.fedcba9876543210.save", "PELNAM.fedcba9876543210.tmp"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StrayFiles(c.directory, listing, c.records, Bases), inListingOrder(c.strays));
  }
}

}  // namespace
}  // namespace peltori::testing
