// FileSurvey: how the records of a bank file stand on disk, beyond the
// fields that the load reads of them: each record's length, a UTF-8
// byte-order mark before the first, and the place of a Ctrl-Z that ends
// the file. Records are found as the load finds them (LineReader), so that
// line n of the survey is record n of the load.
#pragma once

#include <string>
#include <vector>

#include "pelbank/formats/result.h"

namespace peltori::pelbank {

struct FileSurvey {
  bool surveyed = false;       // false: no regular file could be read there
  bool byteOrderMark = false;  // the file begins with EF BB BF
  std::vector<long> lengths;   // the columns of each record, line 1 first
  TextPosition mark{0, 0};     // where a Ctrl-Z ended the file; line 0: none
};

FileSurvey SurveyFile(const std::string& path);

}  // namespace peltori::pelbank
