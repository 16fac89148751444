// What import --dry-run tells of a material it would add: its comment when
// not blank and every value that is not 0, as the save writes them; the
// import that saves keeps its one line per added material.
#include <gtest/gtest.h>

#include <string>

#include "pelbank/import_fixture.h"
#include "support/run_program.h"

namespace peltori::testing {
namespace {

TEST_F(PelbankImport, ADryRunListsWhatAnAddedMaterialWouldStore) {
  struct Case {
    const char* title;
    std::string csv;
    std::string out;
  };
  const std::string end = "dry run: PELNAM and PELDAT are not written\n";
  const Case cases[] = {
      {"a comment and values, in item order",
       "NAME,VMOZZ,COMMENT,ZJOZZ,ZCOZZ,ITEM40\nPVC,1400,\"  RIGID, \"\"GREY\"\"\",0.16,1000,-2\n",
       "add material 3 \"PVC\"\n  COMMENT \"  RIGID, \\\"GREY\\\"\"\n  ZJOZZ .16000E+00\n"
       "  ZCOZZ .10000E+04\n  VMOZZ .14000E+04\n  ITEM40 -.2000E+01\n" +
           end},
      {"a blank comment and zeros are left out", "NAME,COMMENT,ZJOZZ,EB\nBRICK,\"   \",0,0.9\n",
       "add material 3 \"BRICK\"\n  EB .90000E+00\n" + end},
      {"nothing but the name", "NAME\nEMPTY\n", "add material 3 \"EMPTY\"\n" + end},
      {"a replaced material keeps its lines", "NAME,ZJOZZ,COMMENT\nPINE,0.13,NEW\nOAK,0.5,x\n",
       "replace material 1 \"PINE\"\n  COMMENT \"SOFT WOOD, DRY\" -> \"NEW\"\n"
       "  ZJOZZ .12000E+00 -> .13000E+00\n"
       "replace material 2 \"OAK\"\n  COMMENT \"HARD WOOD\" -> \"x\"\n"
       "  ZJOZZ .17000E+00 -> .50000E+00\n" +
           end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    RunResult r = import(c.csv, {"--dry-run"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    expectUnchanged();
  }
  // The import that saves tells an added material by its line alone.
  RunResult r = import("NAME,ZJOZZ,ZCOZZ,VMOZZ\nPVC,0.16,1000,1400\n");
  EXPECT_EQ(r.out, "add material 3 \"PVC\"\nsaved PELNAM and PELDAT: 3 materials\n");
}

}  // namespace
}  // namespace peltori::testing
