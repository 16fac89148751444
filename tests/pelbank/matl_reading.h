// The MATL groups as the Fortran reader (matl_reader, built with gfortran)
// reads them: one map of parameter to text per group, as it prints them.
// Without gfortran the reader is not built, and nothing is read.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {

// One group: parameter (or array element, "NAME(1,1)") -> text.
using FortranGroup = std::map<std::string, std::string>;

struct FortranReading {
  std::vector<FortranGroup> groups;
  int status = 0;   // 0 read whole; 3 a group did not read
  std::string err;  // the reader's message then
};

inline bool FortranReaderBuilt() {
#ifdef MATL_READER
  return true;
#else
  return false;
#endif
}

// `model` ("fds", "cfast") reads `groups` from standard input, or, with
// `file`, the input file at that path the models' way.
inline FortranReading ReadWithFortran(const std::string& model, const std::string& groups,
                                      const std::string& file = "") {
  FortranReading reading;
#ifdef MATL_READER
  TempDir scratch;
  std::vector<std::string> command{MATL_READER, model};
  if (!file.empty()) command.push_back(file);
  RunResult r = RunProgram(command, scratch.path(), groups);
  reading.status = r.exitStatus;
  reading.err = r.err;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "GROUP") {
      reading.groups.emplace_back();
      continue;
    }
    size_t eq = line.find('=');
    if (reading.groups.empty() || eq == std::string::npos) {
      ADD_FAILURE() << "unexpected line from the reader: " << line;
      continue;
    }
    reading.groups.back()[line.substr(0, eq)] = line.substr(eq + 1);
  }
#else
  (void)model;
  (void)groups;
  (void)file;
#endif
  return reading;
}

}  // namespace peltori::testing
