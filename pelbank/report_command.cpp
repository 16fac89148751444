// pelbank report [--flux KW/M2] [--ambient CELSIUS] [--title TEXT] [DIR]:
// the page of formats/report.h on standard output, read as export reads the
// bank (LoadForReading: the load's warnings on standard error, a directory
// with no PELNAM or a bank that would not load not reported), with check's
// findings of the bank's files marked and listed on it.
#include "pelbank/arguments.h"
#include "pelbank/check.h"
#include "pelbank/command_support.h"
#include "pelbank/commands.h"
#include "pelbank/formats/report.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

CommandResult RunReport(const ReportRequest& request) {
  CommandResult result;
  result.status = ExitFailed;
  Checked<ReadBank> read = LoadForReading(request.directory, true);
  if (!read) {
    result.err += read.problem().what;
    return result;
  }
  result.err += read.value().warnings;
  const LoadedBank& loaded = read.value().loaded;
  const std::string prefix = FilePrefix(request.directory);
  ReportSettings settings;
  settings.directory =
      request.directory ? EscapedText(*request.directory) : "the current directory";
  settings.title = request.title;
  settings.flux = request.flux;
  settings.ambient = request.ambient;
  settings.version = VersionText();
  settings.version.pop_back();  // its line end
  result.out = ReportPage(loaded.bank, CheckBank(loaded, prefix), prefix + NameFileName(),
                          prefix + ValueFileName(), settings);
  result.status = 0;
  return result;
}

}  // namespace peltori::pelbank
