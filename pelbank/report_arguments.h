// The command line of pelbank report:
//
//   "report" word*
//   word    := option | operand             in any order
//   option  := "--flux" NUMBER              kW/m2, above 0 (default 25)
//            | "--ambient" NUMBER           degrees C, above -273.15 (default 20)
//            | "--title" TEXT               replaces the directory in the heading
//            | "--help" | "-h"
//   operand := DIR, one at most: a word that does not begin with "-", the
//              word "-", the empty word, or any word after "--"
//
// An option takes its value as the next word or after "=". NUMBER is one
// number as the free-form reader reads it (12, -5, 2.5E1, 1.5D1, .5) and
// the whole word: nothing before or after it, no repeat count, no null.
// A --help asks for the help once the options have been read without an
// error; a second --flux, --ambient or --title is an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pelbank/arguments.h"

namespace peltori::pelbank {

// argv[1] is "report".
ParsedArguments ParseReportArguments(int argc, char** argv);

// The number that the whole of `word` is, read as the free-form reader
// reads a value; nothing when it is not one number alone.
std::optional<double> WholeFreeFormNumber(std::string_view word);

}  // namespace peltori::pelbank
