// A bank in a test's directory: the sample bank of examples/ copied in, a
// bank built in memory saved with the bank's own save (saved_bank.h), or
// the bank a run left loaded as pelbank loads it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pelbank/bank_access.h"
#include "support/saved_bank.h"
#include "support/temp_dir.h"

namespace peltori::testing {

inline std::string SampleFile(const std::string& name) { return Fixture("../../examples/" + name); }

inline void CopySampleBank(const TempDir& dir) {
  dir.write("PELNAM", SampleFile("PELNAM"));
  dir.write("PELDAT", SampleFile("PELDAT"));
}

inline DataBank LoadFrom(const TempDir& dir) {
  pelbank::LoadedBank loaded;
  pelbank::LoadBank(loaded, dir.path());
  EXPECT_TRUE(loaded.status.ok());
  return loaded.bank;
}

}  // namespace peltori::testing
