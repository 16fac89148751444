#include "pelbank/command_support.h"

#include <cstring>
#include <vector>

#include "commit/bank_heal.h"
#include "place/bank_directory.h"
#include "place/bank_place.h"
#include "recio/failure_report.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

std::string FilePrefix(const std::optional<std::string>& directory) {
  if (!directory) return "";
  return EscapedText(directory->back() == '/' ? *directory : *directory + "/");
}

std::string BankDirectory(const std::optional<std::string>& directory) {
  return directory.value_or("");
}

std::optional<std::string> DirectoryProblem(const std::optional<std::string>& directory) {
  if (!directory) return std::nullopt;
  std::string error;
  if (UsableBankDirectory(*directory, error)) return std::nullopt;
  return "pelbank: cannot enter the directory " + error + "\n";
}

std::string ReasonOf(const IoStatus& status) {
  return status.error != 0 ? std::strerror(status.error) : std::string(FailureText(status.kind));
}

std::string FailureWithReason(const IoStatus& status) {
  std::string text(FailureText(status.kind));
  if (status.error != 0) text += std::string(": ") + std::strerror(status.error);
  return text;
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

bool LoadForReading(const std::optional<std::string>& directory, LoadedBank& loaded,
                    std::string& err) {
  if (std::optional<std::string> problem = DirectoryProblem(directory)) {
    err += *problem;
    return false;
  }
  if (!LoadBank(loaded, BankDirectory(directory))) {
    err += BeingSaved;
    return false;
  }
  if (loaded.detail.nameFileMissing) {
    std::string where = directory ? EscapedText(*directory) : "the current directory";
    err += "pelbank: no data bank in " + where + " (no " + NameFileName() + " there)\n";
    return false;
  }
  std::vector<Finding> findings = BankFindings(loaded, FilePrefix(directory));
  err += UnlistableWarning(directory);
  err += FormatFindings(findings);
  return !HasErrors(findings);
}

}  // namespace peltori::pelbank
