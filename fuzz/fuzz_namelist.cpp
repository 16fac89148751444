// Fuzz target: the namelist reader and the import of its groups on
// arbitrary bytes.
//
// The first byte sets how many bytes the source hands over at a time (1 to
// 256), so that lines, strings and groups fall across the reader's blocks;
// the rest is the file. Any bytes must end in groups and the end, or in an
// error at a line and column of the file, never in a failed read; every
// group, item and value has a place in the file; the same bytes make the
// same rows for FDS and for CFAST, each a name the bank can hold.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pelbank/formats/namelist_import.h"
#include "pelbank/formats/namelist_reader.h"

using namespace peltori;
using namespace peltori::pelbank;

namespace {

NamelistSource Chunked(std::string_view data, size_t chunk) {
  return [data, chunk, offset = size_t{0}](char* block, size_t size) mutable -> ssize_t {
    size_t n = std::min({size, chunk, data.size() - offset});
    std::memcpy(block, data.data() + offset, n);
    offset += n;
    return static_cast<ssize_t>(n);
  };
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t chunk = static_cast<size_t>(data[0]) + 1;
  std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  long lines = 1 + static_cast<long>(std::count(file.begin(), file.end(), '\n'));
  auto placed = [&](TextPosition at) {
    return at.line >= 1 && at.line <= lines && at.column >= 1 &&
           at.column <= static_cast<long>(file.size()) + 1;
  };

  NamelistReader reader(Chunked(file, chunk));
  NamelistGroup group;
  NamelistReader::Next next;
  long groups = 0;
  while ((next = reader.next(group)) == NamelistReader::Next::Group) {
    ++groups;
    Check(placed(group.at));
    for (const NamelistItem& item : group.items) {
      Check(placed(item.at) && !item.object.empty());
      for (const NamelistValue& value : item.values) Check(placed(value.at) && value.repeat >= 1);
    }
  }
  Check(next == NamelistReader::Next::End || next == NamelistReader::Next::Malformed);
  if (next == NamelistReader::Next::Malformed)
    Check(placed(reader.error().at) && !reader.error().what.empty());
  for (const NamelistNotice& n : reader.notices()) Check(placed(n.at));

  for (FireModel model : {FireModel::Fds, FireModel::Cfast}) {
    NamelistReader again(Chunked(file, chunk));
    ImportTable table = ReadNamelistTable(again, model, "fuzz");
    Check(table.rowCount <= groups);
    Check(table.rows.size() <= static_cast<size_t>(BankCapacity));
    for (const ImportRow& row : table.rows) {
      Check(row.cells.name.view().find_first_not_of(' ') != std::string_view::npos);
      for (const MaterialNote& note : row.notes) Check(placed(note.at));
    }
    for (const Finding& f : table.findings) Check(placed(f.at));
  }
  return 0;
}
