#include "pelbank/command_support.h"

#include <vector>

#include "commit/bank_heal.h"
#include "place/bank_directory.h"
#include "place/bank_place.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

std::string FilePrefix(const std::optional<std::string>& directory) {
  if (!directory) return "";
  return EscapedText(directory->back() == '/' ? *directory : *directory + "/");
}

std::string BankDirectory(const std::optional<std::string>& directory) {
  return directory.value_or("");
}

Checked<> CheckDirectory(const std::optional<std::string>& directory) {
  if (!directory) return {};
  std::string error;
  if (UsableBankDirectory(*directory, error)) return {};
  return Problem{"pelbank: cannot enter the directory " + error + "\n", {EscapedText(*directory)}};
}

std::string UnlistableWarning(const std::optional<std::string>& directory) {
  BankFileNames names;
  names.directory = BankDirectory(directory);
  const BankPlace place(names);
  bool listable = true;
  StraysBeside(place, listable);
  if (listable) return "";
  return "pelbank: " + place.directoryForMessages() + ": warning: " + UnlistableText + "\n";
}

std::vector<Finding> BankFindings(const LoadedBank& loaded, const std::string& prefix) {
  std::vector<Finding> findings = LoadFindings(loaded, prefix);
  std::erase_if(findings, [](const Finding& f) { return f.kind == FindingKind::NameFileMissing; });
  return findings;
}

Checked<ReadBank> LoadForReading(const std::optional<std::string>& directory, bool surveyFiles) {
  if (Checked<> usable = CheckDirectory(directory); !usable) return usable.problem();
  const SourcePosition where{directory ? EscapedText(*directory) : ""};
  ReadBank read;
  LoadedBank& loaded = read.loaded;
  if (!LoadBank(loaded, BankDirectory(directory), surveyFiles)) return Problem{BeingSaved, where};
  if (loaded.detail.nameFileMissing) {
    std::string named = directory ? EscapedText(*directory) : "the current directory";
    return Problem{"pelbank: no data bank in " + named + " (no " + NameFileName() + " there)\n",
                   where};
  }
  std::vector<Finding> findings = BankFindings(loaded, FilePrefix(directory));
  read.warnings = UnlistableWarning(directory) + FormatFindings(findings);
  if (HasErrors(findings)) return Problem{std::move(read.warnings), where};
  return read;
}

}  // namespace peltori::pelbank
