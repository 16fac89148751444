// Whether a run could save the bank, through the file seam: the first
// reason that holds, in its order, and its words.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bank/bank_savable.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "texts/bank_texts.h"

namespace peltori::testing {
namespace {

TEST(BankSavable, TheFirstReasonThatHoldsIsTold) {
  struct Case {
    const char* what;
    // The calls that fail: accessAt of a name ("." the directory), and
    // the listing.
    std::vector<std::string> failing;
    int error;
    std::string text;  // empty: the bank can be saved
  };
  const std::vector<Case> cases = {
      {"nothing in the way", {}, 0, ""},
      {"a read-only file system",
       {"accessAt .", "accessAt PELNAM"},
       EROFS,
       "its file system is read-only"},
      {"the directory before the files",
       {"accessAt .", "accessAt PELNAM", "list "},
       EACCES,
       "you may not write the directory of PELNAM"},
      {"PELNAM before PELDAT",
       {"accessAt PELNAM", "accessAt PELDAT"},
       EACCES,
       "you may not write PELNAM"},
      {"PELDAT", {"accessAt PELDAT"}, EACCES, "you may not write PELDAT"},
      {"a listing that fails",
       {"list "},
       EACCES,
       "its directory cannot be listed, so a save could not be put right after a crash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("PELNAM", "");
    dir.write("PELDAT", "");
    FaultyFileSystem files;
    files.failErrno = c.error;
    files.alsoFails = [&](const std::string& call, const std::string& name) {
      for (const std::string& failing : c.failing)
        if (failing == call + " " + name) return true;
      return false;
    };
    BankFileNames names;
    names.directory = dir.path();
    const BankPlace place(names, files);
    const SaveHindrance hindrance = WhyBankCannotBeSaved(place);
    EXPECT_EQ(hindrance.reason == Unsavable::None, c.text.empty());
    EXPECT_EQ(UnsavableText(place, hindrance), c.text);
  }
}

TEST(BankSavable, ARecordThatCannotBeReadIsNamed) {
  TempDir dir;
  dir.write("PELNAM", "");
  dir.write("PELDAT", "");
  dir.write("PELNAM.0123456789abcdef.save", "");
  FaultyFileSystem files;
  // A device that fails the read: a record this user may not read is no
  // record at all (only what fails for another reason leaves it unknown).
  files.failErrno = EIO;
  files.alsoFails = [](const std::string& call, const std::string& name) {
    return call == "openAt" && name == "PELNAM.0123456789abcdef.save";
  };
  BankFileNames names;
  names.directory = dir.path();
  const BankPlace place(names, files);
  const SaveHindrance hindrance = WhyBankCannotBeSaved(place);
  EXPECT_EQ(hindrance.reason, Unsavable::RecordUnreadable);
  EXPECT_EQ(UnsavableText(place, hindrance),
            "the record " + dir.path() +
                "/PELNAM.0123456789abcdef.save of an interrupted save "
                "cannot be read");
}

}  // namespace
}  // namespace peltori::testing
