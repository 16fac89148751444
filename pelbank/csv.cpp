#include "pelbank/csv.h"

namespace peltori::pelbank {

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view data) : data_(data) {
    if (data_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = lineStart_ = 3;  // a byte order mark
  }

  bool atEnd() const { return pos_ >= data_.size(); }
  char current() const { return data_[pos_]; }
  bool atLineEnd() const { return !atEnd() && (current() == '\r' || current() == '\n'); }
  long line() const { return line_; }
  long column() const { return static_cast<long>(pos_ - lineStart_) + 1; }
  void advance() { ++pos_; }

  // Passes over the line end at the current position (CR LF, LF or CR) and
  // returns its bytes.
  std::string_view takeLineEnd() {
    size_t from = pos_;
    if (current() == '\r' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    lineStart_ = pos_;
    return data_.substr(from, pos_ - from);
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
  size_t lineStart_ = 0;
  long line_ = 1;
};

bool fail(CsvError& error, long line, long column, std::string what) {
  error = {line, column, std::move(what)};
  return false;
}

bool parseField(Scanner& in, CsvField& field, CsvError& error) {
  field.line = in.line();
  field.column = in.column();
  if (in.atEnd() || in.current() != '"') {
    while (!in.atEnd() && in.current() != ',' && !in.atLineEnd()) {
      if (in.current() == '"')
        return fail(error, in.line(), in.column(),
                    "a quote inside a field that does not begin with one");
      field.text.push_back(in.current());
      in.advance();
    }
    return true;
  }
  in.advance();  // the opening quote
  for (;;) {
    if (in.atEnd())
      return fail(error, field.line, field.column,
                  "the quote that opens this field is never closed");
    char c = in.current();
    if (c == '"') {
      in.advance();
      if (!in.atEnd() && in.current() == '"') {
        field.text.push_back('"');
        in.advance();
        continue;
      }
      break;
    }
    if (in.atLineEnd()) {
      field.text.append(in.takeLineEnd());
      continue;
    }
    field.text.push_back(c);
    in.advance();
  }
  if (!in.atEnd() && in.current() != ',' && !in.atLineEnd())
    return fail(error, in.line(), in.column(),
                "only a comma or the end of the line may follow a closing quote");
  return true;
}

}  // namespace

bool ParseCsv(std::string_view data, std::vector<CsvRecord>& records, CsvError& error) {
  records.clear();
  Scanner in(data);
  while (!in.atEnd()) {
    if (in.atLineEnd()) {  // an empty line
      in.takeLineEnd();
      continue;
    }
    CsvRecord record;
    record.line = in.line();
    for (;;) {
      CsvField field;
      if (!parseField(in, field, error)) return false;
      record.fields.push_back(std::move(field));
      if (!in.atEnd() && in.current() == ',') {
        in.advance();
        continue;
      }
      break;
    }
    if (in.atLineEnd()) in.takeLineEnd();
    records.push_back(std::move(record));
  }
  return true;
}

std::string CsvQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace peltori::pelbank
