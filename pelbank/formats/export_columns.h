// The columns that `pelbank export --columns KEY,...` writes.
//
//   value := key { "," key }
//   key   := "NUMBER" | "NAME" | "COMMENT" | an item's column (ZJOZZ ... ZUFZZ,
//            ITEM21 ... ITEM40) | "named"       (the 20 catalogued items, 1 to 20)
//
// The value items come in the order given. A CSV table always begins with
// NUMBER, NAME and COMMENT; a JSON object with NAME and COMMENT, and holds
// NUMBER only when it is named, in its place among the keys. Naming NAME or
// COMMENT changes nothing. A key that is none of these, or one named twice
// (also through "named"), is a usage error.
#pragma once

#include <string_view>
#include <vector>

#include "pelbank/formats/result.h"

namespace peltori::pelbank {

// One column of a JSON object or a CSV row after NAME and COMMENT: NUMBER
// (0) or a value item (1 to 40).
struct ExportColumns {
  bool given = false;      // --columns was given: otherwise every column
  std::vector<int> after;  // the keys after NAME and COMMENT, in order: 0 NUMBER, or an item
};

// Every column as the export writes it without --columns: NUMBER (JSON),
// then items 1 to 40.
ExportColumns AllColumns();

// The columns that the value of --columns names, or its usage error (at
// no file: the command line).
Checked<ExportColumns> ParseColumns(std::string_view value);

}  // namespace peltori::pelbank
