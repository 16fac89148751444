#include "pelbank/import.h"

#include <algorithm>
#include <optional>

#include "bank/bank_files.h"
#include "pelbank/bank_access.h"
#include "pelbank/columns.h"
#include "pelbank/csv.h"
#include "recio/fields.h"

namespace peltori::pelbank {

namespace {

// What each column of the table holds.
struct Column {
  enum class Kind { Number, Name, Comment, Value } kind;
  int item = 0;      // Value: 1 to 40
  std::string name;  // as the header gives it
};

class Problems {
 public:
  Problems(const std::string& file, std::vector<Finding>& into) : file_(file), into_(into) {}
  void at(long line, long column, std::string what) {
    into_.push_back({Severity::Error, file_, line, column, std::move(what)});
  }
  size_t count() const { return into_.size(); }

 private:
  const std::string& file_;
  std::vector<Finding>& into_;
};

std::string columnWords(size_t index, const Column& column) {
  return "column " + std::to_string(index + 1) + " (" + column.name + ")";
}

std::optional<Column> columnNamed(std::string_view name) {
  if (name == NumberColumn) return Column{Column::Kind::Number, 0, std::string(name)};
  if (name == NameColumn) return Column{Column::Kind::Name, 0, std::string(name)};
  if (name == CommentColumn) return Column{Column::Kind::Comment, 0, std::string(name)};
  int item = ItemOfColumn(name);
  if (item > 0) return Column{Column::Kind::Value, item, std::string(name)};
  return std::nullopt;
}

bool holdsRecordEnd(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string_view::npos;
}

// Reads the header; false when it has a problem.
bool readHeader(const CsvRecord& header, std::vector<Column>& columns, Problems& problems) {
  size_t before = problems.count();
  bool hasName = false;
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const CsvField& field = header.fields[i];
    std::optional<Column> column = columnNamed(field.text);
    if (!column) {
      problems.at(field.line, field.column,
                  "column " + std::to_string(i + 1) + ": " + Quoted(field.text) +
                      " is no column of the bank (NUMBER, NAME, COMMENT, ZJOZZ to ZUFZZ, "
                      "ITEM21 to ITEM40)");
      columns.push_back({Column::Kind::Number, 0, field.text});  // read as nothing
      continue;
    }
    for (size_t j = 0; j < columns.size(); ++j)
      if (columns[j].name == column->name) {
        problems.at(field.line, field.column,
                    "column " + std::to_string(i + 1) + ": " + column->name +
                        " is given twice (column " + std::to_string(j + 1) + ")");
        break;
      }
    hasName = hasName || column->kind == Column::Kind::Name;
    columns.push_back(*column);
  }
  if (!hasName) problems.at(header.line, 1, "the header has no NAME column");
  return problems.count() == before;
}

void readName(const CsvField& field, const std::string& words, MaterialRecord& m,
              Problems& problems) {
  const std::string& text = field.text;
  if (text.empty())
    problems.at(field.line, field.column, words + ": the name is empty");
  else if (text.size() > static_cast<size_t>(NameWidth))
    problems.at(field.line, field.column,
                words + ": the name has " + std::to_string(text.size()) + " characters; at most " +
                    std::to_string(NameWidth));
  else if (text.find_first_not_of(' ') == std::string::npos)
    problems.at(field.line, field.column,
                words + ": the name is all blanks, which PELNAM reads as the end of the bank");
  else if (holdsRecordEnd(text))
    problems.at(field.line, field.column,
                words + ": the name holds a line end or a Ctrl-Z, which PELNAM cannot hold");
  else
    m.name.assign(text);
}

void readComment(const CsvField& field, const std::string& words, MaterialRecord& m,
                 Problems& problems) {
  const std::string& text = field.text;
  if (text.size() > static_cast<size_t>(CommentWidth))
    problems.at(field.line, field.column,
                words + ": the comment has " + std::to_string(text.size()) +
                    " characters; at most " + std::to_string(CommentWidth));
  else if (holdsRecordEnd(text))
    problems.at(field.line, field.column,
                words + ": the comment holds a line end or a Ctrl-Z, which PELNAM cannot hold");
  else
    m.comment.assign(text);
}

// A value cell is read as a PELDAT field is, with no implied decimals: its
// blanks ignored, all blanks 0.
void readValue(const CsvField& field, const std::string& words, int item, MaterialRecord& m,
               Problems& problems) {
  double value = 0;
  FieldRead read = readExponentField(field.text, 0, value);
  if (read.failure == IoFailure::None && field.text.find(',') != std::string::npos)
    read.failure = IoFailure::InvalidCharacter;  // a comma would end the number early
  switch (read.failure) {
    case IoFailure::None:
      if (value < 0)
        problems.at(
            field.line, field.column,
            words + ": " + Quoted(field.text) + " is negative; the bank holds no negative values");
      else
        m.values[item] = value;
      return;
    case IoFailure::ArithmeticOverflow:
      problems.at(field.line, field.column,
                  words + ": " + Quoted(field.text) + " is too large for a double");
      return;
    case IoFailure::ArithmeticUnderflow:
      problems.at(field.line, field.column,
                  words + ": " + Quoted(field.text) + " is not zero but too small for a double");
      return;
    default:
      problems.at(field.line, field.column, words + ": " + Quoted(field.text) + " is not a number");
      return;
  }
}

// Equal as the save writes them: the same PELNAM and PELDAT records.
bool sameOnDisk(const MaterialRecord& a, const MaterialRecord& b) {
  if (a.name != b.name || a.comment != b.comment) return false;
  for (int item = 1; item <= ValuesPerMaterial; ++item)
    if (ValueFieldText(a.values[item]) != ValueFieldText(b.values[item])) return false;
  return true;
}

}  // namespace

std::vector<ImportRow> ReadImportTable(std::string_view data, const std::string& file,
                                       std::vector<Finding>& findings) {
  Problems problems(file, findings);
  std::vector<ImportRow> rows;
  std::vector<CsvRecord> records;
  CsvError error;
  if (!ParseCsv(data, records, error)) {
    problems.at(error.line, error.column, error.what);
    return rows;
  }
  if (records.empty()) {
    problems.at(1, 1, "no header row");
    return rows;
  }
  std::vector<Column> columns;
  if (!readHeader(records.front(), columns, problems)) return rows;

  for (size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (record.fields.size() != columns.size()) {
      const CsvField& where = record.fields.size() > columns.size() ? record.fields[columns.size()]
                                                                    : record.fields.back();
      problems.at(where.line, where.column,
                  "the row has " + std::to_string(record.fields.size()) + " fields, the header " +
                      std::to_string(columns.size()));
      continue;
    }
    ImportRow row;
    row.line = record.line;
    for (size_t i = 0; i < columns.size(); ++i) {
      const Column& column = columns[i];
      const CsvField& field = record.fields[i];
      std::string words = columnWords(i, column);
      switch (column.kind) {
        case Column::Kind::Number: break;  // the number is the bank's to give
        case Column::Kind::Name:
          row.nameColumn = field.column;
          readName(field, words, row.material, problems);
          break;
        case Column::Kind::Comment: readComment(field, words, row.material, problems); break;
        case Column::Kind::Value:
          readValue(field, words, column.item, row.material, problems);
          break;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

ImportPlan PlanImport(const DataBank& bank, const std::vector<ImportRow>& rows,
                      const std::string& file, std::vector<Finding>& findings) {
  Problems problems(file, findings);
  ImportPlan plan;
  plan.result = bank;

  // A row whose name could not be read (left blank) takes no part.
  int adding = 0;
  for (const ImportRow& row : rows)
    if (!row.material.name.blank() &&
        std::none_of(bank.slots.begin(), bank.slots.begin() + bank.count,
                     [&](const MaterialRecord& m) { return m.name == row.material.name; }))
      ++adding;
  bool reportedFull = false;

  for (size_t r = 0; r < rows.size(); ++r) {
    const ImportRow& row = rows[r];
    if (row.material.name.blank()) continue;
    bool twice = false;
    for (size_t earlier = 0; earlier < r && !twice; ++earlier)
      if (rows[earlier].material.name == row.material.name) {
        problems.at(row.line, row.nameColumn,
                    "the name " + Quoted(row.material.name.view()) + " is given on line " +
                        std::to_string(rows[earlier].line) + " too");
        twice = true;
      }
    if (twice) continue;

    int number = 0;
    for (int i = 1; i <= bank.count && number == 0; ++i)
      if (bank.slot(i).name == row.material.name) number = i;

    ImportChange change;
    if (number > 0) {
      change.number = number;
      change.before = bank.slot(number);
      change.after = row.material;
      if (sameOnDisk(change.before, change.after)) {
        change.kind = ChangeKind::Unchanged;
      } else {
        change.kind = ChangeKind::Replace;
        plan.result.slot(number) = row.material;
      }
    } else {
      if (plan.result.full()) {
        if (!reportedFull)
          problems.at(row.line, row.nameColumn,
                      "the bank would hold " + std::to_string(bank.count + adding) +
                          " materials; at most " + std::to_string(BankCapacity));
        reportedFull = true;
        continue;
      }
      change.kind = ChangeKind::Add;
      change.number = ++plan.result.count;
      change.after = row.material;
      plan.result.slot(change.number) = row.material;
    }
    plan.changes.push_back(change);
  }
  return plan;
}

std::string DescribeChanges(const ImportPlan& plan) {
  std::string out;
  for (const ImportChange& change : plan.changes) {
    std::string material =
        "material " + std::to_string(change.number) + " " + Quoted(change.after.name.view());
    switch (change.kind) {
      case ChangeKind::Add: out += "add " + material + "\n"; break;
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
