#include "pelbank/bank_access.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "bank/consistent_read.h"
#include "pelbank/formats/columns.h"
#include "recio/failure_report.h"
#include "recio/file_paths.h"
#include "recio/unit.h"

namespace peltori::pelbank {

namespace {

Finding At(Severity severity, std::string file, long line, long column, std::string what) {
  return {
      severity, std::move(file), {line < 1 ? 1 : line, column < 1 ? 1 : column}, std::move(what)};
}

std::string ValueFailureWords(const LoadedBank& loaded, const ValueFailure& failure) {
  const IoStatus& s = failure.status;
  long record = s.record;
  int count = loaded.bank.count;
  std::string material =
      record >= 1 && record <= count ? MaterialWords(loaded.bank, static_cast<int>(record)) : "";
  std::string item = failure.item > 0 ? ItemWords(failure.item) + " of " + material : material;
  switch (s.kind) {
    case IoFailure::EndOfInput:
      if (loaded.detail.valueFileMissing)
        return ValueFileName() + " is missing, and " + NameFileName() + " has " +
               std::to_string(count) + " materials: peltori would create it empty and stop";
      return "no record for " + material + ": " + NameFileName() + " has " + std::to_string(count) +
             " materials, " + ValueFileName() + " only " + std::to_string(record - 1) + " records";
    case IoFailure::InvalidCharacter: return item + " is not a number";
    case IoFailure::ArithmeticOverflow: return item + " is too large for a double";
    case IoFailure::ArithmeticUnderflow: return item + " is not zero but too small for a double";
    default: return FailureWithReason(s) + " (" + material + ")";
  }
}

// Takes down in `detail` what the load meets, and asks for all of it: a
// missing file is left missing, and each file is read on past the point
// where the load stops.
class Inspection : public LoadObserver {
 public:
  explicit Inspection(LoadDetail& detail) : detail_(detail) {}

  bool leavesMissingFiles() const override { return true; }
  void fileMissing(BankFile file) override {
    (file == BankFile::Names ? detail_.nameFileMissing : detail_.valueFileMissing) = true;
  }
  void blankName(long record) override { detail_.blankNameRecord = record; }
  void unreadName(long record, const MaterialName& name, bool pastCapacity) override {
    detail_.unreadNames.push_back({record, name, pastCapacity});
  }
  bool valueFailure(const ValueFailure& failure) override {
    detail_.valueFailures.push_back(failure);
    return true;
  }
  bool countsUnreadValues() const override { return true; }
  void unreadValues(long records) override { detail_.unreadValueRecords = records; }

 private:
  LoadDetail& detail_;
};

// A symbolic link whose file would be made in a directory that is not
// there: the create that peltori's start makes through it fails.
bool LinkIntoMissingDirectory(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  if (::stat(DirectoryOf(ResolvedPath(path)).c_str(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

void LoadOnce(LoadedBank& loaded, const BankPlace& place, bool surveyFiles) {
  Unit unit{Unit::BankUnitNumber};
  const std::string& directory = place.names().directory;
  Inspection inspection(loaded.detail);
  loaded.status = LoadDataBank(unit, place, loaded.bank, loaded.notices, inspection);
  if (loaded.detail.nameFileMissing)
    loaded.detail.nameLinkIntoMissingDirectory =
        LinkIntoMissingDirectory(PathInDirectory(directory, NameFileName()));
  // The place of a Ctrl-Z that hides materials is the survey's to find.
  if (surveyFiles || loaded.notices.afterEndMark)
    loaded.names = SurveyFile(PathInDirectory(directory, NameFileName()));
  if (surveyFiles) loaded.values = SurveyFile(PathInDirectory(directory, ValueFileName()));
}

}  // namespace

std::string NameFileName() { return FileNameOf(BankFileNames{}.nameFile); }
std::string ValueFileName() { return FileNameOf(BankFileNames{}.valueFile); }

bool LoadBank(LoadedBank& loaded, const BankPlace& place, bool surveyFiles) {
  // A save (of a peltori that is open, or of an import) may put new files
  // in place while they are read: the bank's one way for readers.
  return ReadWithoutASaveBetween(place, [&](const BankPlace& view) {
    loaded = LoadedBank{};
    LoadOnce(loaded, view, surveyFiles);
  });
}

bool LoadBank(LoadedBank& loaded, const std::string& directory, bool surveyFiles) {
  BankFileNames names;
  names.directory = directory;
  const BankPlace place(names);
  return LoadBank(loaded, place, surveyFiles);
}

bool FirstUnloadedMaterial(const LoadedBank& loaded, TextPosition& at) {
  bool found = false;
  if (!loaded.detail.unreadNames.empty()) {
    at = {loaded.detail.unreadNames.front().record, 1};
    found = true;
  }
  if (loaded.notices.afterEndMark && (!found || loaded.names.mark.line < at.line)) {
    at = loaded.names.mark;
    found = true;
  }
  return found;
}

std::vector<Finding> LoadFindings(const LoadedBank& loaded, const std::string& prefix) {
  std::vector<Finding> findings;
  const LoadDetail& detail = loaded.detail;
  std::string names = prefix + NameFileName();
  std::string values = prefix + ValueFileName();

  if (detail.nameLinkIntoMissingDirectory)
    findings.push_back(
        At(Severity::Error, names, 1, 1,
           NameFileName() + " is a link into a missing directory: peltori cannot create it"));
  else if (detail.nameFileMissing) {
    findings.push_back(At(Severity::Warning, names, 1, 1,
                          NameFileName() + " is missing: peltori would create it empty and "
                                           "start with an empty bank"));
    findings.back().kind = FindingKind::NameFileMissing;
  }
  for (const UnreadName& unread : detail.unreadNames) {
    std::string what = "material " + Quoted(unread.name.view());
    if (unread.pastCapacity)
      what += " is past the " + std::to_string(BankCapacity) + "th and is not loaded";
    else
      what += " comes after the blank name on line " + std::to_string(detail.blankNameRecord) +
              " and is not loaded";
    findings.push_back(At(Severity::Warning, names, unread.record, 1, what));
  }

  if (loaded.notices.afterEndMark)
    findings.push_back(At(Severity::Warning, names, loaded.names.mark.line,
                          loaded.names.mark.column,
                          "an end-of-file mark (Ctrl-Z) hides the rest of the file: peltori "
                          "loads nothing after it, and a save would drop it"));

  if (!loaded.status.ok() && detail.valueFailures.empty()) {
    // A failure of no value record: an open, a close, a read of PELNAM.
    const IoStatus& s = loaded.status;
    std::string file = s.file.empty() ? names : prefix + s.file;
    findings.push_back(At(Severity::Error, file, s.record, s.position, FailureWithReason(s)));
  }
  for (const ValueFailure& failure : detail.valueFailures)
    findings.push_back(At(Severity::Error, values, failure.status.record, failure.column,
                          ValueFailureWords(loaded, failure)));

  int count = loaded.bank.count;
  for (long i = 1; i <= detail.unreadValueRecords; ++i) {
    long record = count + i;
    findings.push_back(At(Severity::Warning, values, record, 1,
                          "record " + std::to_string(record) + " belongs to no material (" +
                              NameFileName() + " has " + std::to_string(count) +
                              ") and is not loaded"));
  }
  return findings;
}

}  // namespace peltori::pelbank
