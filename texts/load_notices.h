// The notices of the records of PELNAM that the load left unread
// (LoadNotices), as peltori shows them at the start: here so that every
// program and test that speaks of them takes the same words.
#pragma once

#include "recio/record_format.h"

namespace peltori::texts {

inline const RecordFormat PastCapacityNotice(
    "' Only the first 50 materials of PELNAM were loaded.'");
inline const RecordFormat AfterBlankNameNotice(
    "' PELNAM has materials after a blank name; they were not loaded.'");
inline const RecordFormat AfterEndMarkNotice(
    "' PELNAM has materials after an end-of-file mark; they were not loaded.'");

}  // namespace peltori::texts
