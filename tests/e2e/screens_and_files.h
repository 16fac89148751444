// What the program shows at its start and menu and keeps in the bank files,
// as the tests expect it: the screen of the start, the material list and
// the menu, and what a directory holds (the bank files themselves come
// from support/bank_fixtures.h).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/bank_fixtures.h"
#include "support/failure_reports.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace peltori::testing::screens {

// ---- The screen -----------------------------------------------------------

inline const std::string Pause = Shown(" Press \"RETURN\" <CR> to continue");

inline const std::string Banner =
    Shown({"", "", "", "                     PELTORI", "            VERSION 1.0 - MAY 5, 1988", "",
           "", " Data bank of materials and their fire properties.",
           " Its files PELNAM and PELDAT are read by the ORLIX fire simulation programs.", "", "",
           "", " ****>  ALL INPUT SHOULD BE IN CAPITAL LETTERS", "", ""});

inline const std::string HelpText =
    Shown({" This program creates and maintains a data base of materials and their",
           " fire properties for use by the QTV/Talvorn fire simulation programs (ORLIX).",
           " There are two files:", "   PELNAM holds the names of the materials whose",
           "              properties are stored.", "   PELDAT holds the stored data.", "", ""});

// Everything up to the first pause, the pause included.
inline const std::string Opening = Banner + HelpText + Pause;

inline const std::string BankEmpty = Shown(" The data bank is empty.");
inline const std::string PastCapacityNotice =
    Shown(" Only the first 50 materials of PELNAM were loaded.");
inline const std::string AfterBlankNameNotice =
    Shown(" PELNAM has materials after a blank name; they were not loaded.");
inline const std::string AfterEndMarkNotice =
    Shown(" PELNAM has materials after an end-of-file mark; they were not loaded.");

inline const std::string ListHeader =
    Shown({" Material names currently in the data bank (jot down the number(s) of items",
           " to be changed):", ""});

inline const std::string Menu = Shown(
    {" This program has SIX use options:", "   A) Add a material to the data bank ",
     "   C) Change material data already in the bank ", "   D) Delete a material ",
     "   E) Exit program; write data base to disk file", "   S) Sort (alphabetize) the data bank ",
     "   V) View a material in the bank", " Enter your choice: A, C, D, E, S or V"});

// One list entry: the number in three columns, a blank, the 23-column name.
inline std::string Entry(int number, std::string_view name) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%3d", number);
  return std::string(digits) + " " + Padded(name, 23);
}

// The entry records of the list: three entries a record.
inline std::string ListEntries(const std::vector<std::string>& names) {
  std::string shown;
  for (size_t first = 0; first < names.size(); first += 3) {
    std::string record;
    for (size_t i = first; i < first + 3 && i < names.size(); ++i)
      record += Entry(static_cast<int>(i + 1), names[i]);
    shown += Shown(record);
  }
  return shown;
}

// The whole material list: header, entries, pause.
inline std::string List(const std::vector<std::string>& names) {
  return ListHeader + ListEntries(names) + Pause;
}

// The screen of a run that starts, shows what loading found and ends at
// the first menu with Exit: `notices` are the load notices as shown.
inline std::string StartToExit(const std::vector<std::string>& names,
                               const std::string& notices = "") {
  return Opening + notices + (names.empty() ? BankEmpty : List(names)) + Menu + "\n";
}

// Every entry of a directory with its bytes (a link as "-> target"), so
// that a run can be shown to have left the files as they were.
inline std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.names()) {
    std::filesystem::path path = dir.pathOf(name);
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec))
      files[name] = "-> " + std::filesystem::read_symlink(path, ec).string();
    else if (std::filesystem::is_directory(path, ec))
      files[name] = "<directory>";
    else if (std::filesystem::is_fifo(path, ec))
      files[name] = "<fifo>";
    else
      files[name] = dir.read(name);
  }
  return files;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

}  // namespace peltori::testing::screens
