// Records of one save for the tests of the record, the healing decision and
// the strays: a plan, the contents of the bank before and after, and a
// check line for hand-made record text.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "commit/crc32.h"
#include "commit/save_record.h"

namespace peltori::testing {

// The contents of the two bank files before and after one save.
inline const std::string OldNames = "OLD NAMES\r\n";
inline const std::string NewNames = "NEW NAMES, LONGER\r\n";
inline const std::string OldValues = "OLD VALUES\r\n";
inline const std::string NewValues = "NEW VALUES, LONGER\r\n";

// A save in one directory, with hard links.
inline SavePlan APlan() {
  SavePlan plan;
  plan.id = "0123456789abcdef";
  plan.nameDirectory = {2049, 131073};
  plan.valueDirectory = {2049, 131073};
  plan.nameFile = "PELNAM";
  plan.nameTemporary = "PELNAM.0123456789abcdef.tmp";
  plan.secondName = "PELNAM.0123456789abcdef.old";
  plan.valueFile = "PELDAT";
  plan.valueTemporary = "PELDAT.0123456789abcdef.tmp";
  return plan;
}

// A save of 0 materials: no PELDAT.
inline SavePlan NoValuePlan() {
  SavePlan plan = APlan();
  plan.valueTemporary.reset();
  return plan;
}

inline SaveContents SomeContents() {
  return {ContentsOf(OldNames), ContentsOf(NewNames), ContentsOf(OldValues), ContentsOf(NewValues)};
}

inline std::string CrcHex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", crc);
  return text;
}

// `text` closed by the check line `key` of all of it.
inline std::string WithCheckLine(const std::string& text, std::string_view key) {
  return text + std::string(key) + " " + CrcHex(Crc32(text)) + "\n";
}

}  // namespace peltori::testing
