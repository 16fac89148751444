#include "pelbank/formats/csv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace peltori::pelbank {

namespace {

constexpr size_t BlockSize = 65536;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(CsvSource source, char delimiter)
    : source_(std::move(source)), delimiter_(delimiter), block_(BlockSize) {}

bool CsvReader::atEnd() {
  if (pos_ < size_) return false;
  if (ended_) return true;
  pos_ = size_ = 0;
  for (;;) {
    ssize_t n = source_(block_.data(), block_.size());
    if (n > 0) {
      size_ = static_cast<size_t>(n);
      return false;
    }
    if (n < 0) readErrno_ = errno;
    ended_ = true;
    return true;
  }
}

void CsvReader::takeLineEnd(std::string* into) {
  char c = current();
  advance();
  if (into) into->push_back(c);
  if (c == '\r' && !atEnd() && current() == '\n') {
    advance();
    if (into) into->push_back('\n');
  }
  ++line_;
  column_ = 1;
}

void CsvReader::takeRun(std::string* into, bool delimiterStops) {
  size_t end = pos_;
  for (; end < size_; ++end) {
    char c = block_[end];
    if (c == '"' || c == '\r' || c == '\n' || (delimiterStops && c == delimiter_)) break;
  }
  if (into) into->append(&block_[pos_], end - pos_);
  column_ += static_cast<long>(end - pos_);
  pos_ = end;
}

bool CsvReader::fail(Next how, TextPosition at, std::string what) {
  failed_ = how;
  error_ = {at, std::move(what), fieldIndex_};
  return false;
}

// A field kept grows by at most one block before it is looked at: its
// memory stays within its bound and a block.
bool CsvReader::withinBound(const CsvField& field, const std::string* into, size_t bound) {
  if (into == nullptr || into->size() <= bound) return true;
  return fail(Next::FieldTooLong, field.at,
              "the field is longer than " + std::to_string(bound) + " bytes");
}

bool CsvReader::parseField(CsvField& field, std::string* into, size_t bound) {
  field.at = {line_, column_};
  field.quoted = !atEnd() && current() == '"';
  if (into) into->clear();
  if (!field.quoted) {
    while (!atEnd()) {
      takeRun(into, true);
      if (!withinBound(field, into, bound)) return false;
      if (pos_ == size_) continue;  // the block ends inside the field
      if (current() == '"')
        return fail(Next::Malformed, {line_, column_},
                    "a quote inside a field that does not begin with one");
      break;
    }
    return true;
  }
  advance();  // the opening quote
  for (;;) {
    if (atEnd())
      return fail(Next::Malformed, field.at, "the quote that opens this field is never closed");
    takeRun(into, false);
    if (!withinBound(field, into, bound)) return false;
    if (pos_ == size_) continue;  // the block ends inside the field
    char c = current();
    if (c == '"') {
      advance();
      if (!atEnd() && current() == '"') {
        if (into) into->push_back('"');
        advance();
        if (!withinBound(field, into, bound)) return false;
        continue;
      }
      break;
    }
    takeLineEnd(into);
    if (!withinBound(field, into, bound)) return false;
  }
  if (!atEnd() && current() != delimiter_ && !atLineEnd())
    return fail(Next::Malformed, {line_, column_},
                std::string("only ") + (delimiter_ == ',' ? "a comma" : "a semicolon") +
                    " or the end of the line may follow a closing quote");
  return true;
}

bool CsvReader::anotherField() {
  if (!atEnd() && current() == delimiter_) {
    advance();
    return true;
  }
  if (atLineEnd()) takeLineEnd(nullptr);
  return false;
}

CsvReader::Next CsvReader::next(CsvRecord& record) {
  if (!started_) {
    started_ = true;
    // The first bytes, however few each read gives, so that a byte order
    // mark is seen whole.
    while (!ended_ && size_ < ByteOrderMark.size()) {
      ssize_t n = source_(block_.data() + size_, block_.size() - size_);
      if (n < 0) readErrno_ = errno;
      if (n <= 0) ended_ = true;
      if (n > 0) size_ += static_cast<size_t>(n);
    }
    if (std::string_view(block_.data(), size_).substr(0, ByteOrderMark.size()) == ByteOrderMark)
      pos_ = ByteOrderMark.size();
  }
  while (atLineEnd()) takeLineEnd(nullptr);  // empty lines are no records
  if (atEnd()) {
    record.fields.clear();
    return readErrno_ != 0 ? Next::ReadFailed : Next::End;
  }
  record.line = line_;
  // The fields of the record before are filled again: a table of many rows
  // reuses the same few strings.
  size_t count = 0;
  for (fieldIndex_ = 0;; ++fieldIndex_) {
    if (count == bounds_.fields) {
      record.fields.resize(count);
      fail(Next::TooManyFields, {line_, column_},
           "the record has more than " + std::to_string(count) + " fields");
      return Next::TooManyFields;
    }
    if (count == record.fields.size()) record.fields.emplace_back();
    CsvField& field = record.fields[count++];
    if (!parseField(field, &field.text, bounds_.bytesOf(fieldIndex_))) {
      record.fields.resize(count);
      return readErrno_ != 0 ? Next::ReadFailed : failed_;
    }
    if (!anotherField()) break;
  }
  record.fields.resize(count);
  return readErrno_ != 0 ? Next::ReadFailed : Next::Record;
}

CsvReader::Next CsvReader::skipRest(long& fields) {
  long count = static_cast<long>(fieldIndex_);
  for (;; ++fieldIndex_) {
    ++count;
    if (!parseField(skipped_, nullptr, Unbounded))
      return readErrno_ != 0 ? Next::ReadFailed : failed_;
    if (!anotherField()) break;
  }
  fields = count;
  return readErrno_ != 0 ? Next::ReadFailed : Next::Record;
}

CsvSource CsvFromText(std::string_view data) {
  return [data](char* block, size_t size) mutable -> ssize_t {
    size_t n = std::min(size, data.size());
    std::memcpy(block, data.data(), n);
    data.remove_prefix(n);
    return static_cast<ssize_t>(n);
  };
}

Checked<std::vector<CsvRecord>> ParseCsv(std::string_view data) {
  std::vector<CsvRecord> records;
  CsvReader reader(CsvFromText(data));
  for (;;) {
    CsvRecord record;
    switch (reader.next(record)) {
      case CsvReader::Next::Record: records.push_back(std::move(record)); continue;
      case CsvReader::Next::End: return records;
      default: {
        const CsvError& error = reader.error();
        return Problem{error.what, {"", error.at}};
      }
    }
  }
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
