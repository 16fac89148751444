// pelbank diff [--format csv|json] DIR1 DIR2: the differences of diff.h on
// standard output, each bank read as export reads it (LoadForReading), its
// troubles on standard error. Status as diff(1): 0 equal, 1 different, 2
// trouble (the first bank that cannot be read, told on standard error;
// nothing on standard output).
#include "pelbank/command_support.h"
#include "pelbank/commands.h"
#include "pelbank/diff.h"

namespace peltori::pelbank {

CommandResult RunDiff(const DiffRequest& request) {
  CommandResult result;
  result.status = ExitFailed;
  Checked<ReadBank> first = LoadForReading(request.firstDirectory);
  if (!first) {
    result.err += first.problem().what;
    return result;
  }
  result.err += first.value().warnings;
  Checked<ReadBank> second = LoadForReading(request.directory);
  if (!second) {
    result.err += second.problem().what;
    return result;
  }
  result.err += second.value().warnings;
  std::vector<BankDifference> differences =
      DiffBanks(first.value().loaded.bank, second.value().loaded.bank);
  switch (request.format) {
    case DiffFormat::Csv: result.out = DiffCsv(differences); break;
    case DiffFormat::Json: result.out = DiffJson(differences); break;
    case DiffFormat::Text: result.out = DiffLines(differences); break;
  }
  result.status = differences.empty() ? 0 : 1;
  return result;
}

}  // namespace peltori::pelbank
