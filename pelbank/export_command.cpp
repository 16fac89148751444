// pelbank export [--format csv|json|fds|cfast] [--delimiter ,|;] [--columns KEY,...] ... [DIR]: the
// bank on standard output, the load's warnings on standard error; a directory with no PELNAM, or a
// bank that would not load, is not exported. For fds and cfast a material that the bank does not
// hold (by number or name), or a material of cfast without a thickness, is a usage error.
#include "pelbank/command_support.h"
#include "pelbank/commands.h"
#include "pelbank/export.h"
#include "pelbank/namelist_arguments.h"
#include "pelbank/namelist_export.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

namespace {

// The groups of `model` for the materials `given` names, once the bank is
// loaded and they can be resolved.
CommandResult ExportGroups(const ExportRequest& given, FireModel model, const DataBank& bank,
                           CommandResult result) {
  NamelistRequest request;
  request.model = model;
  if (std::optional<std::string> problem = ResolveNamelistMaterials(
          bank, given.materials, given.thicknessOf, model == FireModel::Cfast,
          given.thickness.has_value(), request.materials, request.thicknessOf)) {
    result.err += UsageError(*problem);
    result.status = ExitFailed;
    return result;
  }
  request.thickness = given.thickness.value_or(0);
  request.directory = given.directory.value_or("");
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
  LoadedBank loaded;
  if (!LoadForReading(request.directory, loaded, result.err)) return result;
  if (std::optional<FireModel> model = NamelistModel(request.format))
    return ExportGroups(request, *model, loaded.bank, result);
  result.out = request.format == TableFormat::Json
                   ? ExportJson(loaded.bank, request.columns)
                   : ExportCsv(loaded.bank, request.delimiter, request.columns);
  result.status = 0;
  return result;
}

}  // namespace peltori::pelbank
