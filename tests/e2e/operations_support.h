// Helpers for the end-to-end tests of the operations: the screen as the
// console shows records, the program's output cut into the parts that
// follow each menu, and the bank a run leaves (its files built from the
// tagged materials of support/bank_fixtures.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/bank_fixtures.h"
#include "support/failure_reports.h"
#include "support/property_sheet.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/typed.h"

namespace peltori::testing::ops {

// The screen texts the start and the list share with the operations.
using screens::BankEmpty;
using screens::Entry;
using screens::ListEntries;
using screens::Pause;

inline const std::string IsThisCorrectShown = Shown(" Is this correct? (Y/N)");

// Four records: the heading, an empty record, the comment, an empty record.
inline std::string CommentBlockShown(std::string_view comment) {
  std::string line = " ";
  line += Padded(comment, 75);
  return Shown({" Current material comment is", "", line, ""});
}

inline std::string HeadingShown(std::string_view name) {
  return Shown(" Current data for " + Padded(name, 23) + " is");
}

// The 20 sheet lines of `values` (texts of items 1 to 20) and the pause.
inline std::string SheetShown(const std::vector<std::string>& values) {
  std::string screen;
  for (int item = 1; item <= 20; ++item)
    screen += SheetLine(item, values[static_cast<size_t>(item - 1)]);
  return screen + Pause;
}

inline constexpr std::string_view MenuEnd = "\nEnter your choice: A, C, D, E, S or V";
inline constexpr std::string_view ListStart = "\nMaterial names currently in the data bank";
inline constexpr std::string_view ListHeaderEnd = "\nto be changed):\n";

// What the screen shows after each menu: up to the next material list, or
// to the end of the output.
inline std::vector<std::string> AfterEachMenu(const std::string& out) {
  std::vector<std::string> parts;
  for (size_t at = out.find(MenuEnd); at != std::string::npos; at = out.find(MenuEnd, at)) {
    at += MenuEnd.size();
    size_t end = out.find(ListStart, at);
    parts.push_back(out.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return parts;
}

// The entry lines of each material list shown, between its header and its
// pause.
inline std::vector<std::string> ListedEntries(const std::string& out) {
  std::vector<std::string> lists;
  for (size_t at = out.find(ListHeaderEnd); at != std::string::npos;
       at = out.find(ListHeaderEnd, at)) {
    at += ListHeaderEnd.size();
    size_t end = out.find(Pause, at);
    lists.push_back(out.substr(at, end - at));
  }
  return lists;
}

// What a run of one operation and Exit leaves when the operation made the
// bank `after`: the list shown after it has its entries, and both files
// hold it.
inline void ExpectBankAfter(const std::string& out, const TempDir& dir,
                            const std::vector<Material>& after) {
  std::vector<std::string> lists = ListedEntries(out);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1], ListEntries(NamesOf(after)));
  EXPECT_EQ(dir.read("PELNAM"), BankNameFile(after));
  EXPECT_EQ(dir.read("PELDAT"), BankValueFile(after));
}

}  // namespace peltori::testing::ops
