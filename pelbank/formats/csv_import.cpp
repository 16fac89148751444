#include "pelbank/formats/csv_import.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "bank/bank_files.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/physical_rules.h"
#include "recio/fields.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

namespace {

// What each column of the table holds.
struct Column {
  enum class Kind { Number, Name, Comment, Value } kind;
  int item = 0;      // Value: 1 to 40
  std::string name;  // as the header gives it
};

// The columns of the table, and which parts of a material they give.
struct Layout {
  char delimiter = ',';  // ';': values take a decimal comma
  std::vector<Column> columns;
  bool comment = false;
  std::array<bool, ValuesPerMaterial + 1> items{};  // by item, 1 to 40
};

// The findings of one row, or of the header, in `file`.
class Findings {
 public:
  explicit Findings(const std::string& file) : file_(file) {}
  void error(TextPosition at, std::string what) {
    list.push_back({Severity::Error, file_, at, std::move(what)});
  }
  void warning(TextPosition at, std::string what) {
    list.push_back({Severity::Warning, file_, at, std::move(what)});
  }
  std::vector<Finding> list;

 private:
  const std::string& file_;
};

// One row's cells as read, with what was wrong with them.
struct Row {
  TextPosition nameAt;  // the row's line, and the column where its name begins
  bool nameRead = false;
  MaterialRecord cells;  // the name, and the cells of the columns the table has
  std::array<TextPosition, ValuesPerMaterial + 1> valueCells{};
  Findings findings;
};

std::string ColumnWords(size_t index, const Column& column) {
  return "column " + std::to_string(index + 1) + " (" + column.name + ")";
}

std::optional<Column> ColumnNamed(std::string_view name) {
  if (name == NumberColumn) return Column{Column::Kind::Number, 0, std::string(name)};
  if (name == NameColumn) return Column{Column::Kind::Name, 0, std::string(name)};
  if (name == CommentColumn) return Column{Column::Kind::Comment, 0, std::string(name)};
  int item = ItemOfColumn(name);
  if (item > 0) return Column{Column::Kind::Value, item, std::string(name)};
  return std::nullopt;
}

// The most bytes a cell may hold that names no name and no comment: more
// than any number needs, and few enough that a row is read in little memory.
constexpr size_t CellBytes = 1000;
// The columns a bank has: NUMBER, NAME, COMMENT and the 40 values.
constexpr size_t BankColumns = 3 + ValuesPerMaterial;

// The bounds of the header's cells.
CsvBounds HeaderBounds() {
  CsvBounds bounds;
  bounds.fields = BankColumns;
  bounds.otherFieldBytes = CellBytes;
  return bounds;
}

// The bounds of a row's cells: a name and a comment what PELNAM holds of
// them, any other cell CellBytes; fields past the header's are not kept.
CsvBounds RowBounds(const Layout& layout) {
  CsvBounds bounds;
  bounds.fields = layout.columns.size();
  for (const Column& column : layout.columns)
    bounds.fieldBytes.push_back(column.kind == Column::Kind::Name      ? NameWidth
                                : column.kind == Column::Kind::Comment ? CommentWidth
                                                                       : CellBytes);
  return bounds;
}

// The error of a cell past its bound, which ends the reading of the table.
std::string TooLongWords(const CsvError& error, const Layout* layout) {
  const std::string rest = "; the rest of the table is not read";
  if (layout == nullptr || error.field >= layout->columns.size())
    return "column " + std::to_string(error.field + 1) + ": the header's cell is longer than " +
           std::to_string(CellBytes) + " bytes" + rest;
  const Column& column = layout->columns[error.field];
  std::string words = ColumnWords(error.field, column) + ": ";
  switch (column.kind) {
    case Column::Kind::Name:
      return words + "the name has more than " + std::to_string(NameWidth) + " characters" + rest;
    case Column::Kind::Comment:
      return words + "the comment has more than " + std::to_string(CommentWidth) + " characters" +
             rest;
    default:
      return words + "the cell is longer than " + std::to_string(CellBytes) + " bytes" + rest;
  }
}

// A control byte in a name or comment: an error at the byte itself (a
// quoted cell begins a column later, and each doubled quote before the
// byte takes two columns); false when there is none.
bool ControlByteFound(const CsvField& field, std::string_view what, Findings& findings) {
  size_t at = FirstControlByte(field.text);
  if (at == std::string_view::npos) return false;
  long column = field.at.column + (field.quoted ? 1 : 0) + static_cast<long>(at);
  if (field.quoted)
    column += static_cast<long>(std::count(field.text.begin(), field.text.begin() + at, '"'));
  findings.error({field.at.line, column},
                 "a control byte (" + ByteEscape(static_cast<unsigned char>(field.text[at])) +
                     ") in the " + std::string(what));
  return true;
}

// A header cell that names a column but for blanks at its ends.
std::optional<Column> ColumnBesideBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  return ColumnNamed(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

// Reads the header into `layout`; its problems go to `findings`.
void ReadHeader(const CsvRecord& header, Layout& layout, Findings& findings) {
  bool hasName = false;
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const CsvField& field = header.fields[i];
    std::optional<Column> column = ColumnNamed(field.text);
    if (!column && ColumnBesideBlanks(field.text)) {
      // Told once: the column it would name is not missing as well.
      bool atEnd = field.text.back() == ' ';
      findings.error(field.at, QuotedWhole(field.text) +
                                   " is no column of the bank: a blank at its " +
                                   (atEnd ? "end" : "start"));
      hasName = hasName || ColumnBesideBlanks(field.text)->kind == Column::Kind::Name;
      layout.columns.push_back({Column::Kind::Number, 0, field.text});  // read as nothing
      continue;
    }
    if (!column) {
      findings.error(field.at,
                     "column " + std::to_string(i + 1) + ": " + Quoted(field.text) +
                         " is no column of the bank (NUMBER, NAME, COMMENT, ZJOZZ to ZUFZZ, "
                         "ITEM21 to ITEM40)");
      layout.columns.push_back({Column::Kind::Number, 0, field.text});  // read as nothing
      continue;
    }
    for (size_t j = 0; j < layout.columns.size(); ++j)
      if (layout.columns[j].name == column->name) {
        findings.error(field.at, "column " + std::to_string(i + 1) + ": " + column->name +
                                     " is given twice (column " + std::to_string(j + 1) + ")");
        break;
      }
    hasName = hasName || column->kind == Column::Kind::Name;
    layout.comment = layout.comment || column->kind == Column::Kind::Comment;
    if (column->kind == Column::Kind::Value) layout.items[column->item] = true;
    layout.columns.push_back(*column);
  }
  if (!hasName) findings.error({header.line, 1}, "the header has no NAME column");
}

void ReadName(const CsvField& field, size_t index, const Column& column, Row& row) {
  const std::string& text = field.text;
  row.nameAt.column = field.at.column;
  if (text.empty())
    row.findings.error(field.at, ColumnWords(index, column) + ": the name is empty");
  else if (text.find_first_not_of(' ') == std::string::npos)
    row.findings.error(field.at,
                       ColumnWords(index, column) +
                           ": the name is all blanks, which PELNAM reads as the end of the bank");
  else if (HoldsRecordEnd(text))
    row.findings.error(field.at,
                       ColumnWords(index, column) +
                           ": the name holds a line end or a Ctrl-Z, which PELNAM cannot hold");
  else if (!ControlByteFound(field, "name", row.findings)) {
    row.cells.name.assign(text);
    row.nameRead = true;
  }
}

void ReadComment(const CsvField& field, size_t index, const Column& column, Row& row) {
  const std::string& text = field.text;
  if (HoldsRecordEnd(text))
    row.findings.error(field.at,
                       ColumnWords(index, column) +
                           ": the comment holds a line end or a Ctrl-Z, which PELNAM cannot hold");
  else if (!ControlByteFound(field, "comment", row.findings))
    row.cells.comment.assign(text);
}

// A value cell is read as a PELDAT field is, with no implied decimals: its
// blanks ignored, all blanks 0. With the delimiter ';' its decimal mark is a
// comma, read as the point it stands for; a point there is a slip of the
// other convention, which would give a number a thousand times off
// (1.090 for 1090).
void ReadValue(const CsvField& field, size_t index, const Column& column, char delimiter,
               Row& row) {
  auto cell = [&] { return ColumnWords(index, column) + ": " + Quoted(field.text); };
  std::string text = field.text;
  if (delimiter == ';') {
    if (text.find('.') != std::string::npos) {
      row.findings.error(field.at,
                         cell() +
                             " has a decimal point: with --delimiter ';' a number takes a "
                             "decimal comma");
      return;
    }
    std::replace(text.begin(), text.end(), ',', '.');
  }
  double value = 0;
  FieldRead read = ReadExponentField(text, 0, value);
  if (read.failure == IoFailure::None && text.find(',') != std::string::npos)
    read.failure = IoFailure::InvalidCharacter;  // a comma would end the number early
  switch (read.failure) {
    case IoFailure::None:
      if (value < 0)
        row.findings.warning(field.at, cell() + " is negative (" + ValueFieldText(value) +
                                           "): peltori refuses negative values at its prompts");
      row.cells.values[column.item] = value;
      row.valueCells[column.item] = field.at;
      return;
    case IoFailure::ArithmeticOverflow:
      row.findings.error(field.at, cell() + " is too large for a double");
      return;
    case IoFailure::ArithmeticUnderflow:
      row.findings.error(field.at, cell() + " is not zero but too small for a double");
      return;
    default: row.findings.error(field.at, cell() + " is not a number"); return;
  }
}

// A row as the reader gave it: its fields within the header's, how many
// it had in all, and where the first past the header's begins.
struct ReadRecord {
  CsvRecord record;
  long fields = 0;
  TextPosition extra{0, 0};
};

// The row's cells, one per column; false when the row has the wrong number
// of fields (told in its findings), and its cells are then not read.
bool ReadRow(const ReadRecord& read, const Layout& layout, Row& row) {
  const CsvRecord& record = read.record;
  row.nameAt.line = record.line;
  const std::vector<Column>& columns = layout.columns;
  if (read.fields != static_cast<long>(columns.size())) {
    bool more = read.fields > static_cast<long>(columns.size());
    row.findings.error(more ? read.extra : record.fields.back().at,
                       "the row has " + std::to_string(read.fields) + " fields, the header " +
                           std::to_string(columns.size()));
    return false;
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& column = columns[i];
    const CsvField& field = record.fields[i];
    switch (column.kind) {
      case Column::Kind::Number: break;  // the number is the bank's to give
      case Column::Kind::Name: ReadName(field, i, column, row); break;
      case Column::Kind::Comment: ReadComment(field, i, column, row); break;
      case Column::Kind::Value: ReadValue(field, i, column, layout.delimiter, row); break;
    }
  }
  return true;
}

long ErrorsFrom(const std::vector<Finding>& findings, size_t first) {
  return std::count_if(findings.begin() + static_cast<std::ptrdiff_t>(first), findings.end(),
                       [](const Finding& f) { return f.severity == Severity::Error; });
}

// Places a row that the table has read whole: among the rows that take
// part, as the one past any bank, or among the findings alone. What is kept
// is bounded by a bank: the names of the rows kept and their lines.
class TableRows {
 public:
  TableRows(ImportTable& table, const Layout& layout, const std::string& file)
      : table_(table), layout_(layout), file_(file) {}

  void take(Row& row) {
    ImportRow kept{row.nameAt,
                   row.cells,
                   layout_.comment,
                   layout_.items,
                   row.valueCells,
                   std::move(row.findings.list),
                   {}};
    if (!row.nameRead) return KeepErrors(table_.findings, kept.findings);
    const std::string name(row.cells.name.view());
    auto given = given_.find(name);
    if (given != given_.end()) {
      ErrorAtName(kept, file_,
                  "the name " + Quoted(name) + " is given on line " +
                      std::to_string(given->second) + " too");
      return KeepErrors(table_.findings, kept.findings);
    }
    if (table_.rows.size() < static_cast<size_t>(BankCapacity)) {
      given_.emplace(name, row.nameAt.line);
      table_.rows.push_back(std::move(kept));
    } else if (!table_.pastAnyBank) {
      table_.pastAnyBank = std::move(kept);
    } else {
      KeepErrors(table_.findings, kept.findings);
    }
  }

 private:
  ImportTable& table_;
  const Layout& layout_;
  const std::string& file_;
  std::unordered_map<std::string, long> given_;  // names of the rows kept: their lines
};

// A header of one cell with a ';' and no ',': a table of semicolons read
// with commas.
bool SemicolonHeader(const CsvRecord& header) {
  if (header.fields.size() != 1) return false;
  const std::string& text = header.fields[0].text;
  return text.find(';') != std::string::npos && text.find(',') == std::string::npos;
}

}  // namespace

ImportTable ReadImportTable(CsvReader& reader, const std::string& file, char delimiter) {
  ImportTable table;
  Findings header(file);
  ReadRecord read;
  CsvRecord& record = read.record;
  reader.setBounds(HeaderBounds());
  CsvReader::Next next = reader.next(record);
  const CsvError& error = reader.error();
  if (next == CsvReader::Next::End) header.error({1, 1}, "no header row");
  if (next == CsvReader::Next::Malformed) header.error(error.at, error.what);
  if (next == CsvReader::Next::FieldTooLong) header.error(error.at, TooLongWords(error, nullptr));
  if (next == CsvReader::Next::TooManyFields)
    header.error(error.at, "the header has more than " + std::to_string(BankColumns) +
                               " cells, the columns of a bank; the rest of the table is not read");
  Layout layout;
  layout.delimiter = delimiter;
  if (next == CsvReader::Next::Record && delimiter == ',' && SemicolonHeader(record))
    header.error({record.line, 1},
                 "the table seems to be separated by semicolons: try --delimiter ';'");
  else if (next == CsvReader::Next::Record)
    ReadHeader(record, layout, header);
  table.findings = std::move(header.list);
  if (!table.findings.empty() || next != CsvReader::Next::Record) return table;
  TableRows rows(table, layout, file);
  reader.setBounds(RowBounds(layout));
  long errors = 0;
  for (;;) {
    next = reader.next(record);
    read.fields = static_cast<long>(record.fields.size());
    if (next == CsvReader::Next::TooManyFields) {
      read.extra = error.at;
      next = reader.skipRest(read.fields);
    }
    if (next != CsvReader::Next::Record) break;
    if (errors >= MaxImportErrors) {
      table.findings.push_back({Severity::Error,
                                file,
                                {record.line, 1},
                                "after " + std::to_string(MaxImportErrors) +
                                    " errors the rest of the table is not read"});
      return table;
    }
    ++table.rowCount;
    size_t known = table.findings.size();
    Row row{.findings = Findings(file)};
    if (ReadRow(read, layout, row)) {
      rows.take(row);
    } else {
      table.findings.insert(table.findings.end(), row.findings.list.begin(),
                            row.findings.list.end());
    }
    errors += ErrorsFrom(table.findings, known);
  }
  if (next == CsvReader::Next::Malformed)
    table.findings.push_back({Severity::Error, file, error.at, error.what});
  if (next == CsvReader::Next::FieldTooLong)
    table.findings.push_back({Severity::Error, file, error.at, TooLongWords(error, &layout)});
  return table;
}

}  // namespace peltori::pelbank
