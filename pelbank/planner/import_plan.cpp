#include "pelbank/planner/import_plan.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "bank/bank_files.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/physical_rules.h"

namespace peltori::pelbank {

namespace {

// `base` with the parts that the row gives.
MaterialRecord Merged(const MaterialRecord& base, const ImportRow& row) {
  MaterialRecord m = base;
  m.name = row.cells.name;
  if (row.hasComment) m.comment = row.cells.comment;
  for (int item = 1; item <= ValuesPerMaterial; ++item)
    if (row.hasItem[item]) m.values[item] = row.cells.values[item];
  return m;
}

// The row's notes, once the material it becomes is known.
void TellNotes(const ImportRow& row, const ImportChange& change, const std::string& file,
               std::vector<Finding>& into) {
  std::string material =
      "material " + std::to_string(change.number) + " " + Quoted(change.after.name.view()) + ": ";
  for (const MaterialNote& note : row.notes) {
    std::string what = material + note.what;
    if (note.staysItem > 0)
      what += "; " + ItemColumn(note.staysItem) + " stays " +
              ValueFieldText(change.after.values[note.staysItem]);
    into.push_back({Severity::Warning, file, note.at, std::move(what)});
  }
}

// Equal as the save writes them: the same PELNAM and PELDAT records.
bool SameOnDisk(const MaterialRecord& a, const MaterialRecord& b) {
  if (a.name != b.name || a.comment != b.comment) return false;
  for (int item = 1; item <= ValuesPerMaterial; ++item)
    if (ValueFieldText(a.values[item]) != ValueFieldText(b.values[item])) return false;
  return true;
}

// A name as the eye reads it: without its blanks, in capitals.
std::string Folded(std::string_view name) {
  std::string key;
  for (char c : name)
    if (c != ' ') key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return key;
}

// The first material of `bank` whose name differs from `name` only in case
// or blanks; 0 when there is none.
int NearName(const DataBank& bank, const MaterialName& name) {
  std::string key = Folded(name.view());
  for (int i = 1; i <= bank.count; ++i)
    if (Folded(bank.slot(i).name.view()) == key) return i;
  return 0;
}

// The warnings of a row that takes part: the physical rules its values
// break, at their cells, for the material `change` makes of it.
void RuleWarnings(ImportRow& row, const ImportChange& change, const std::string& file) {
  std::string material =
      "material " + std::to_string(change.number) + " " + Quoted(change.after.name.view()) + ": ";
  // A row with a cell in error has no material to judge, and is not imported.
  for (const Finding& f : row.findings)
    if (f.severity == Severity::Error) return;
  auto warn = [&](int item, const std::string& what) {
    TextPosition at = row.hasItem[item] ? row.valueCells[item] : row.nameAt;
    row.findings.push_back({Severity::Warning, file, at, material + what});
  };
  for (int item = 1; item <= ValuesPerMaterial; ++item)
    if (row.hasItem[item])
      if (std::optional<RuleBreach> b = RangeBreach(change.after, item)) warn(item, b->what);
  // A needed value that a replaced material keeps is not the table's.
  for (const RuleBreach& b : RequiredBreaches(change.after))
    if (row.hasItem[b.item] || change.kind == ChangeKind::Add) warn(b.item, b.what);
}

}  // namespace

ImportPlan PlanImport(const DataBank& bank, ImportTable table, const std::string& file) {
  ImportPlan plan;
  plan.result = bank;
  plan.rowCount = table.rowCount;
  plan.findings = std::move(table.findings);
  std::unordered_map<std::string, int> inBank;  // each name's first material
  for (int i = bank.count; i >= 1; --i) inBank[std::string(bank.slot(i).name.view())] = i;

  auto noRoom = [&](const ImportRow& row) {
    return Quoted(row.cells.name.view()) + " would be material " +
           std::to_string(BankCapacity + 1) + ": the bank holds at most " +
           std::to_string(BankCapacity) + " materials, and no later row adds one";
  };
  bool reportedFull = false;
  for (ImportRow& row : table.rows) {
    ImportChange change;
    auto slot = inBank.find(std::string(row.cells.name.view()));
    if (slot != inBank.end()) {
      change.number = slot->second;
      change.before = bank.slot(change.number);
      change.after = Merged(change.before, row);
      change.kind =
          SameOnDisk(change.before, change.after) ? ChangeKind::Unchanged : ChangeKind::Replace;
    } else if (plan.result.full()) {
      if (!reportedFull) ErrorAtName(row, file, noRoom(row));
      reportedFull = true;
      KeepErrors(plan.findings, row.findings);
      continue;
    } else {
      change.kind = ChangeKind::Add;
      change.number = ++plan.result.count;
      change.after = Merged(MaterialRecord{}, row);
      if (int near = NearName(bank, row.cells.name))
        row.findings.push_back({Severity::Warning, file, row.nameAt,
                                Quoted(row.cells.name.view()) + " is added beside " +
                                    Quoted(bank.slot(near).name.view()) +
                                    ": the names differ only in case or blanks"});
    }
    RuleWarnings(row, change, file);
    plan.result.slot(change.number) = change.after;
    TellNotes(row, change, file, plan.findings);
    plan.changes.push_back(change);
    for (Finding& f : row.findings) plan.findings.push_back(std::move(f));
  }
  if (table.pastAnyBank) {
    if (!reportedFull) ErrorAtName(*table.pastAnyBank, file, noRoom(*table.pastAnyBank));
    KeepErrors(plan.findings, table.pastAnyBank->findings);
  }
  std::stable_sort(
      plan.findings.begin(), plan.findings.end(), [](const Finding& a, const Finding& b) {
        return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
      });
  return plan;
}

std::string DescribeChanges(const ImportPlan& plan, AddedDetail added) {
  std::string out;
  for (const ImportChange& change : plan.changes) {
    std::string material =
        "material " + std::to_string(change.number) + " " + Quoted(change.after.name.view());
    switch (change.kind) {
      case ChangeKind::Add:
        out += "add " + material + "\n";
        if (added == AddedDetail::NameOnly) break;
        if (!WithoutPadding(change.after.comment.view()).empty())
          out +=
              "  " + std::string(CommentColumn) + " " + Quoted(change.after.comment.view()) + "\n";
        for (int item = 1; item <= ValuesPerMaterial; ++item) {
          if (StoredValue(change.after.values[item]) == 0) continue;
          out.append("  ").append(ItemColumn(item)).append(" ");
          out.append(ValueFieldText(change.after.values[item])).append("\n");
        }
        break;
      case ChangeKind::Unchanged: out += "unchanged " + material + "\n"; break;
      case ChangeKind::Replace:
        out += "replace " + material + "\n";
        if (change.before.comment != change.after.comment)
          out += "  " + std::string(CommentColumn) + " " + Quoted(change.before.comment.view()) +
                 " -> " + Quoted(change.after.comment.view()) + "\n";
        for (int item = 1; item <= ValuesPerMaterial; ++item) {
          std::string was = ValueFieldText(change.before.values[item]);
          std::string now = ValueFieldText(change.after.values[item]);
          if (was == now) continue;
          out.append("  ").append(ItemColumn(item)).append(" ").append(was);
          out.append(" -> ").append(now).append("\n");
        }
        break;
    }
  }
  return out;
}

}  // namespace peltori::pelbank
