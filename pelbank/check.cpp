#include "pelbank/check.h"

#include <algorithm>

#include "bank/bank_files.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/physical_rules.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

namespace {

constexpr long NameColumns = 98;  // name and comment: what the load reads of a PELNAM record
constexpr long FieldColumns = 10;
constexpr long ValueColumns = FieldColumns * ValuesPerMaterial;

// What a save would lose of the name file as it stands: a byte-order mark
// taken into the first name, the columns past the 98 of each material.
void NameFileLosses(const LoadedBank& loaded, const std::string& file,
                    std::vector<Finding>& findings) {
  const FileSurvey& survey = loaded.names;
  if (survey.byteOrderMark && loaded.bank.count > 0)
    findings.push_back({Severity::Warning,
                        file,
                        {1, 1},
                        "a UTF-8 byte-order mark begins the file: it becomes part of the first "
                        "name and shifts its comment by three columns"});
  long records = std::min<long>(loaded.bank.count, static_cast<long>(survey.lengths.size()));
  for (long line = 1; line <= records; ++line) {
    long length = survey.lengths[static_cast<size_t>(line - 1)];
    if (length <= NameColumns) continue;
    findings.push_back({Severity::Warning,
                        file,
                        {line, NameColumns + 1},
                        "the record is " + std::to_string(length) +
                            " columns long: peltori reads " + std::to_string(NameColumns) +
                            ", and a save drops the rest"});
  }
}

// A control byte in a name or comment: peltori shows it as '?', and import
// would refuse it. Told at the first such byte of each.
void ControlBytes(const DataBank& bank, const std::string& file, std::vector<Finding>& findings) {
  for (int i = 1; i <= bank.count; ++i) {
    const MaterialRecord& m = bank.slot(i);
    struct Part {
      std::string_view text;
      long firstColumn;
      const char* what;
    };
    for (const Part& part :
         {Part{m.name.view(), 1, "name"}, Part{m.comment.view(), 1 + NameWidth, "comment"}}) {
      size_t at = FirstControlByte(part.text);
      if (at == std::string_view::npos) continue;
      findings.push_back({Severity::Warning,
                          file,
                          {i, part.firstColumn + static_cast<long>(at)},
                          MaterialWords(bank, i) + ": a control byte (" +
                              ByteEscape(static_cast<unsigned char>(part.text[at])) + ") in its " +
                              part.what});
    }
  }
}

// A record that stops the load is an error already.
bool RecordFails(const LoadedBank& loaded, long record) {
  for (const ValueFailure& f : loaded.detail.valueFailures)
    if (f.status.record == record) return true;
  return false;
}

// Whether the values of material `record` are the file's: its record was
// read, and read whole.
bool Judged(const LoadedBank& loaded, long record) {
  for (const ValueFailure& f : loaded.detail.valueFailures) {
    if (f.status.record == record) return false;
    if (f.status.kind == IoFailure::EndOfInput && f.status.record < record) return false;
  }
  return true;
}

// Value records that end early: the items they lack read as 0, and a field
// that the line end cuts reads as a different number; a save writes both
// as they were read.
void ValueFileLosses(const LoadedBank& loaded, const std::string& file,
                     std::vector<Finding>& findings) {
  const FileSurvey& survey = loaded.values;
  long records = std::min<long>(loaded.bank.count, static_cast<long>(survey.lengths.size()));
  for (long line = 1; line <= records; ++line) {
    long length = survey.lengths[static_cast<size_t>(line - 1)];
    if (length >= ValueColumns || RecordFails(loaded, line)) continue;
    std::string material = MaterialWords(loaded.bank, static_cast<int>(line));
    int cut = length % FieldColumns != 0 ? static_cast<int>(length / FieldColumns) + 1 : 0;
    if (cut > 0)
      findings.push_back({Severity::Warning,
                          file,
                          {line, FieldColumns * (cut - 1) + 1},
                          ItemWords(cut) + " of " + material +
                              " is cut by the line end after column " + std::to_string(length) +
                              ": it reads as a different number"});
    int firstMissing = static_cast<int>((length + FieldColumns - 1) / FieldColumns) + 1;
    if (firstMissing > ValuesPerMaterial) continue;
    std::string what = "the record of " + material;
    what += " has " + std::to_string(length) + " of " + std::to_string(ValueColumns) + " columns: ";
    if (firstMissing == ValuesPerMaterial)
      what += "item " + std::to_string(firstMissing) + " reads as 0";
    else
      what += "items " + std::to_string(firstMissing) + " to " + std::to_string(ValuesPerMaterial) +
              " read as 0";
    findings.push_back({Severity::Warning, file, {line, length + 1}, what});
  }
}

}  // namespace

std::vector<Finding> CheckBank(const LoadedBank& loaded, const std::string& prefix) {
  std::vector<Finding> findings = LoadFindings(loaded, prefix);
  const DataBank& bank = loaded.bank;
  std::string names = prefix + NameFileName();
  std::string values = prefix + ValueFileName();

  for (int i = 2; i <= bank.count; ++i) {
    for (int earlier = 1; earlier < i; ++earlier) {
      if (bank.slot(earlier).name != bank.slot(i).name) continue;
      findings.push_back({Severity::Warning,
                          names,
                          {i, 1},
                          MaterialWords(bank, i) + " has the same name as material " +
                              std::to_string(earlier) + " (line " + std::to_string(earlier) + ")"});
      break;
    }
  }

  ControlBytes(bank, names, findings);
  NameFileLosses(loaded, names, findings);
  ValueFileLosses(loaded, values, findings);

  // Each value in the columns its item has in a record written by a save.
  for (int i = 1; i <= bank.count; ++i) {
    for (int item = 1; item <= ValuesPerMaterial; ++item) {
      double value = bank.slot(i).values[item];
      if (!(value < 0)) continue;
      findings.push_back({Severity::Warning,
                          values,
                          {i, 10L * (item - 1) + 1},
                          ItemWords(item) + " of " + MaterialWords(bank, i) + " is negative (" +
                              ValueFieldText(value) +
                              "): peltori refuses negative values at its prompts"});
    }
  }

  // The physical rules, at the field of the value they judge. A record that
  // stops the load holds no values to judge, nor does any after a missing one.
  for (int i = 1; i <= bank.count; ++i) {
    if (!Judged(loaded, i)) continue;
    for (const RuleBreach& breach : PhysicalBreaches(bank.slot(i)))
      findings.push_back({Severity::Warning,
                          values,
                          {i, 10L * (breach.item - 1) + 1},
                          MaterialWords(bank, i) + ": " + breach.what});
  }

  auto fileOrder = [&](const Finding& f) { return f.file == names ? 0 : f.file == values ? 1 : 2; };
  std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
    if (fileOrder(a) != fileOrder(b)) return fileOrder(a) < fileOrder(b);
    if (a.at.line != b.at.line) return a.at.line < b.at.line;
    return a.at.column < b.at.column;
  });
  return findings;
}

int CheckStatus(const std::vector<Finding>& findings) {
  if (HasErrors(findings)) return CheckLoadFails;
  return findings.empty() ? CheckClean : CheckWarnings;
}

}  // namespace peltori::pelbank
