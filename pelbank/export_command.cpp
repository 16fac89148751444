// pelbank export [--format csv|json|fds|cfast] [--delimiter ,|;] [--columns KEY,...] ... [DIR]: the
// bank on standard output, the load's warnings on standard error; a directory with no PELNAM, or a
// bank that would not load, is not exported. For fds and cfast a material that the bank does not
// hold (by number or name), or a material of cfast without a thickness, is a usage error.
#include "pelbank/command_support.h"
#include "pelbank/commands.h"
#include "pelbank/formats/export.h"
#include "pelbank/formats/namelist_arguments.h"
#include "pelbank/formats/namelist_export.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

namespace {

// The groups of `model` for the materials `given` names, once the bank is
// loaded and they can be resolved.
CommandResult ExportGroups(const ExportRequest& given, FireModel model, const DataBank& bank,
                           CommandResult result) {
  NamelistRequest request;
  request.model = model;
  Checked<NamelistMaterials> resolved =
      ResolveNamelistMaterials(bank, given.materials, given.thicknessOf, model == FireModel::Cfast,
                               given.thickness.has_value());
  if (!resolved) {
    result.err += UsageError(resolved.problem().what);
    result.status = ExitFailed;
    return result;
  }
  request.materials = std::move(resolved.value().numbers);
  request.thicknessOf = std::move(resolved.value().thicknessOf);
  request.thickness = given.thickness.value_or(0);
  request.directory = given.directory.value_or("");
  request.reactionSpecies = given.reactions;
  NamelistExport exported = ExportNamelist(bank, request);
  for (const std::string& warning : exported.warnings) result.err += "pelbank: " + warning + "\n";
  result.out = std::move(exported.text);
  result.status = exported.status;
  return result;
}

}  // namespace

CommandResult RunExport(const ExportRequest& request) {
  CommandResult result;
  result.status = ExitFailed;
  Checked<ReadBank> read = LoadForReading(request.directory);
  if (!read) {
    result.err += read.problem().what;
    return result;
  }
  result.err += read.value().warnings;
  const DataBank& bank = read.value().loaded.bank;
  if (std::optional<FireModel> model = NamelistModel(request.format))
    return ExportGroups(request, *model, bank, result);
  result.out = request.format == TableFormat::Json
                   ? ExportJson(bank, request.columns)
                   : ExportCsv(bank, request.delimiter, request.columns);
  result.status = 0;
  return result;
}

}  // namespace peltori::pelbank
