// The record layouts of the two bank files, shared by the load and the save.
#pragma once

#include "recio/record_format.h"

namespace peltori::bank_records {

// PELNAM: name and comment; the terminator is a blank name alone.
inline const RecordFormat NameRecord("A23, A75");
inline const RecordFormat TerminatorRecord("A23");
// PELDAT: 40 values. A negative value cannot have come from the dialogue,
// which refuses it, but one read from an old value file is kept; written
// with one digit fewer it fits the ten columns and reads back.
inline const RecordFormat ValueRecord("40E10.5:4");
// Any record at all, to count the records a report passes over.
inline const RecordFormat AnyRecord("A1");

}  // namespace peltori::bank_records
