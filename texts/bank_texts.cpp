#include "texts/bank_texts.h"

#include <cstring>

namespace peltori {

std::string LockProblemText(const BankPlace& place, BankLock::Problem problem) {
  const std::string name = LockFileName(place);
  switch (problem) {
    case BankLock::Problem::NotRegularFile: return name + " is not a regular file";
    case BankLock::Problem::CannotOpen: return name + " cannot be opened";
    default: return name + " cannot be locked";
  }
}

std::string HolderText(long holder) {
  return holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string();
}

std::string NoLocksWarning(std::string_view program, const BankFileNames& names) {
  return std::string(program) + ": the file system of " + DirectoryForMessages(names) +
         " offers no locks; another run could change the data bank at the same time\n";
}

std::string CannotPutRightText(const BankPlace& place, const HealReport& report,
                               std::string_view consequence) {
  const std::string reason = report.foreignFile.empty() ? report.changedFile + " was changed since"
                                                        : ForeignFileForMessages(place, report) +
                                                              " is not the save's own file";
  return reason + "; " + std::string(consequence) + " (remove " +
         place.pathForMessages(place.nameFile(), report.recordName) + " to keep the bank as it is)";
}

std::string ForeignFileForMessages(const BankPlace& place, const HealReport& report) {
  return place.pathForMessages(
      report.foreignInValueDirectory ? place.valueFile() : place.nameFile(), report.foreignFile);
}

std::string UnsavableText(const BankPlace& place, const SaveHindrance& hindrance) {
  const BankPlace::File& names = place.nameFile();
  const BankPlace::File& values = place.valueFile();
  switch (hindrance.reason) {
    case Unsavable::None: break;
    case Unsavable::ReadOnlyFileSystem: return "its file system is read-only";
    case Unsavable::NameDirectoryNotWritable:
      return "you may not write the directory of " + names.report;
    case Unsavable::ValueDirectoryNotWritable:
      return "you may not write the directory of " + values.report;
    case Unsavable::NameFileNotWritable: return "you may not write " + names.report;
    case Unsavable::ValueFileNotWritable: return "you may not write " + values.report;
    case Unsavable::NameDirectoryNotListable:
      return "its directory cannot be listed, so a save could not be put right after a crash";
    case Unsavable::RecordUnreadable:
      return "the record " + place.pathForMessages(names, hindrance.record) +
             " of an interrupted save cannot be read";
  }
  return "";
}

std::string DirectoryNotFlushedWarning(std::string_view program) {
  return std::string(program) +
         ": the data bank was saved, but its directory could not be flushed to disk\n";
}

std::string NotRemovedWarnings(std::string_view program, const BankPlace& place,
                               const std::vector<LeftFile>& files) {
  std::string lines;
  for (const LeftFile& file : files)
    lines += std::string(program) + ": the data bank was saved, but " +
             place.pathForMessages(place.nameFile(), file.name) +
             " could not be removed: " + std::strerror(file.error) + "\n";
  return lines;
}

}  // namespace peltori
