// Scripting one Add through the real program, and reading back what it
// showed and saved. Shared by the tests of Add and of the correction loop
// (which Add enters on any answer but N to "Any corrections?").
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/bank_fixtures.h"
#include "support/failure_reports.h"
#include "support/property_sheet.h"
#include "support/run_program.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace peltori::testing::add {

// The three records that ask for the value of `item`.
inline std::string ValueQuestion(int item) {
  const Property& p = PropertyOf(item);
  return Shown({" WHAT VALUE DO YOU WANT FOR THE " + Padded(p.description, 37) + "?",
                " THE FORMAT IS F15.5", ""});
}

inline const std::string Zero = ".00000E+00";

// The value typed for item i unless a test says otherwise is i itself...
inline std::string DefaultTyped(int item) { return std::to_string(item); }
// ...which the sheet and the value file show like this.
inline std::string DefaultField(int item) {
  char field[16];
  std::snprintf(field, sizeof field, item < 10 ? ".%d0000E+01" : ".%d000E+02", item);
  return field;
}

// The 40 value fields of a new material typed with the default values.
inline std::vector<std::string> DefaultFields() {
  std::vector<std::string> fields(40, Zero);
  for (int item = 1; item <= 20; ++item) fields[static_cast<size_t>(item - 1)] = DefaultField(item);
  return fields;
}

// The lines typed during one Add, from the menu answer A to the answer to
// "Any corrections?" and whatever the correction loop reads after it.
struct AddScript {
  std::string name = "STEEL\nY\n";          // name lines and confirmation answers
  std::string comment = "Mild steel\nY\n";  // comment lines and answers
  std::array<std::string, 20> values = [] {
    std::array<std::string, 20> typed;
    for (int item = 1; item <= 20; ++item)
      typed[static_cast<size_t>(item - 1)] = DefaultTyped(item) + "\n";
    return typed;
  }();
  std::string corrections = "N\n";  // "Any corrections?" and the loop's lines

  std::string lines() const {
    std::string text = "A\n" + name + comment;
    for (const std::string& value : values) text += value;
    return text + "\n" + corrections;  // the recapitulation's pause, then the answer
  }
};

// A whole run: the start pause (and the list pause when the bank is not
// empty), the Add, the list's pause afterwards and Exit.
inline std::string WholeRun(const AddScript& script, bool bankEmpty = true) {
  return std::string(bankEmpty ? "\n" : "\n\n") + script.lines() + "\nE\n";
}

// The correction loop's two questions, as Add and Change show them.
inline const std::string CorrectionPrompt =
    Shown({" Enter index number of item to be changed followed by a comma,",
           " followed by the new value (F15.5).  Enter 0,0 to end changes."});
inline const std::string MoreValues =
    Shown({" DO YOU WANT TO CHANGE ANY MORE VALUES?. ENTER", " \"Y\" IF SO."});
using screens::Pause;

// The menu's last record and the list header's first, as shown.
inline const std::string MenuPrompt = Shown(" Enter your choice: A, C, D, E, S or V");
inline const std::string ListHeader =
    Shown(" Material names currently in the data bank (jot down the number(s) of items");

// What the screen shows from just after `from` up to `to`, both searched
// from `start`; empty (and a test failure) when either is missing.
inline std::string Between(const std::string& out, const std::string& from, const std::string& to,
                           size_t start = 0) {
  size_t begin = out.find(from, start);
  if (begin == std::string::npos) {
    ADD_FAILURE() << "missing on the screen: " << from;
    return {};
  }
  begin += from.size();
  size_t end = out.find(to, begin);
  if (end == std::string::npos) {
    ADD_FAILURE() << "missing on the screen after " << from << ": " << to;
    return {};
  }
  return out.substr(begin, end - begin);
}

// How often `text` is on the screen.
inline int Occurrences(const std::string& out, const std::string& text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size()))
    ++n;
  return n;
}

// Record `number` (1, 2, ...) of a bank file, without its CR LF.
inline std::string FileRecord(const std::string& file, int number) {
  size_t begin = 0;
  for (int n = 1; n < number; ++n) {
    begin = file.find("\r\n", begin);
    if (begin == std::string::npos) return {};
    begin += 2;
  }
  size_t end = file.find("\r\n", begin);
  return end == std::string::npos ? std::string{} : file.substr(begin, end - begin);
}

// The 40 fields of record `number` of a value file.
inline std::vector<std::string> ValueFields(const std::string& valueFile, int number) {
  std::string record = FileRecord(valueFile, number);
  std::vector<std::string> fields;
  for (size_t at = 0; at + 10 <= record.size(); at += 10) fields.push_back(record.substr(at, 10));
  return fields;
}

// A fresh directory holding the bank of seven materials.
inline void PutSevenMaterials(const TempDir& dir) {
  dir.write("PELNAM", Fixture("dialogue/PELNAM.seven_materials"));
  dir.write("PELDAT", Fixture("dialogue/PELDAT.seven_materials"));
}

}  // namespace peltori::testing::add
