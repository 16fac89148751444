// A save's record made by hand for a bank in a test's directory, to plant
// the states a save that died leaves (the kill and power-cut tests make
// them for real): the plan of a save in that one directory, with the old
// and new contents of both files.
#pragma once

#include <sys/stat.h>

#include <string>

#include "commit/save_record.h"
#include "support/temp_dir.h"

namespace peltori::testing {

struct PlantedSave {
  std::string id = "0123456789abcdef";
  std::string oldNames, newNames, oldValues, newValues;
  bool secondName = true;  // false: a file system without hard links

  std::string nameTemporary() const { return "PELNAM." + id + ".tmp"; }
  std::string valueTemporary() const { return "PELDAT." + id + ".tmp"; }
  std::string secondNameFile() const { return "PELNAM." + id + ".old"; }
  std::string record() const { return "PELNAM." + id + ".save"; }

  // The record's text in `dir`: step 1 alone, or steps 1 and 2.
  std::string recordText(const TempDir& dir, bool step2) const {
    struct stat st {};
    ::stat(dir.path().c_str(), &st);
    SavePlan plan;
    plan.id = id;
    plan.nameDirectory = {static_cast<std::uint64_t>(st.st_dev),
                          static_cast<std::uint64_t>(st.st_ino)};
    plan.valueDirectory = plan.nameDirectory;
    plan.nameFile = "PELNAM";
    plan.nameTemporary = nameTemporary();
    if (secondName) plan.secondName = secondNameFile();
    plan.valueFile = "PELDAT";
    plan.valueTemporary = valueTemporary();
    std::string text = SaveRecordStep1(plan);
    if (step2)
      text += SaveRecordStep2(text, {ContentsOf(oldNames), ContentsOf(newNames),
                                     ContentsOf(oldValues), ContentsOf(newValues)});
    return text;
  }
};

}  // namespace peltori::testing
