/*
 * Pulls blocks of bytes from a caller's source, cuts them into lines and turns the MATL groups it
 * accepts into items with subscripts and values. next() drives the work: it takes a line from
 * nextLine(), looks for the start of a group, and then either goes down through readGroup(),
 * readItem(), readValues() and readValue() or passes the group over with skipGroup(). They all
 * share line_ and pos_, so an offset or substring start is good only until the next nextLine().
 * Failure travels up as false, with the first error in error_ and a source's errno in readErrno_,
 * and next() turns these into its result.
 */
#include "pelbank/formats/namelist_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace peltori::pelbank {

namespace {

constexpr size_t BlockSize = 65536;
// An exponent beyond this is far past any double; its digits are still read.
constexpr long ExponentCap = 100000;

const std::string GroupTooLong = "the MATL group is longer than " +
                                 std::to_string(NamelistGroupBytes) +
                                 " bytes; the rest of the file is not read";

// Compares plain ASCII ranges, so the locale has no say and bytes above 127 are neither letters,
// digits nor blanks.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameByte(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string text) {
  for (char& c : text) c = Upper(c);
  return text;
}

// Drops what follows the last value of an item: blanks and one comma.
void TrimSeparator(std::string& written) {
  auto trimBlanks = [&] {
    while (!written.empty() && IsBlank(written.back())) written.pop_back();
  };
  trimBlanks();
  // One comma only, as a second one stands for a null value: the values "1, , " come out as "1,".
  if (!written.empty() && written.back() == ',') {
    written.pop_back();
    trimBlanks();
  }
}

}  // namespace

NamelistReader::NamelistReader(NamelistSource source)
    : source_(std::move(source)), block_(BlockSize) {}

// Replaces line_ with the next line, without its end, and sets pos_ to 0. False has three causes:
// the end of the input, a failed read (readErrno_) or a passed bound (failed_); callers that need
// to know which must look at those members.
bool NamelistReader::nextLine() {
  if (inGroup_) {
    // The line read so far is the group's to its end: past the bound, the
    // error stands at the first byte past it there.
    size_t bytes = line_.size() - groupLineFrom_ + 1;
    // With 65530 bytes before this line and 10 on it, the count is 65530 + 10 + 1 = 65541, above
    // 65536. The first 6 bytes still fit, so the error stands at column 7.
    if (groupBefore_ + bytes > NamelistGroupBytes) {
      size_t at = groupLineFrom_ + (NamelistGroupBytes - groupBefore_);
      return fail({lineNumber_, static_cast<long>(at) + 1}, GroupTooLong);
    }
    groupBefore_ += bytes;
    groupLineFrom_ = 0;
  }
  line_.clear();
  pos_ = 0;
  bool any = false;
  // A CR before the line end is not the line's: two bytes more than the
  // bound are kept, so that a line one byte past it is told as such.
  constexpr size_t Kept = NamelistLineBytes + 2;
  bool tooLong = false;
  for (;;) {
    if (blockPos_ == blockSize_) {
      // Once the source has reported its end or a failure it is not called again; later calls find
      // no bytes and return false.
      if (ended_) break;
      blockPos_ = blockSize_ = 0;
      ssize_t n = source_(block_.data(), block_.size());
      if (n <= 0) {
        if (n < 0) readErrno_ = errno;
        ended_ = true;
        break;
      }
      blockSize_ = static_cast<size_t>(n);
    }
    any = true;
    const char* start = block_.data() + blockPos_;
    // The search for the line end stops at the room left in line_, so a huge line is never
    // gathered whole. The room is at least 1 here, because the loop leaves as soon as line_
    // reaches Kept.
    size_t room = Kept - line_.size();
    size_t available = std::min(blockSize_ - blockPos_, room);
    const void* end = std::memchr(start, '\n', available);
    if (end) {
      size_t length = static_cast<size_t>(static_cast<const char*>(end) - start);
      line_.append(start, length);
      // The line feed is skipped but not stored; what follows it stays in the block for the next
      // call.
      blockPos_ += length + 1;
      break;
    }
    line_.append(start, available);
    blockPos_ += available;
    if (line_.size() == Kept) {
      tooLong = true;
      break;
    }
  }
  // A last line without a line end still counts, since some byte of it was seen, while a line feed
  // at the very end gives no extra empty line. After a failed read the partial line is dropped.
  if (!any || readErrno_ != 0) return false;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();  // CR LF is one line end
  ++lineNumber_;
  if (tooLong || line_.size() > NamelistLineBytes) {
    line_.clear();
    return fail({lineNumber_, static_cast<long>(NamelistLineBytes) + 1},
                "the line is longer than " + std::to_string(NamelistLineBytes) +
                    " bytes; the rest of the file is not read");
  }
  return true;
}

// nextLine() counts whole lines, which leaves the current one open; this counts it up to pos_. It
// is asked before each item and value, and once more after the closing mark, so that a bound
// passed by the '/' itself is noticed.
bool NamelistReader::groupWithinBound() {
  size_t bytes = groupBefore_ + (pos_ - groupLineFrom_);
  if (bytes <= NamelistGroupBytes) return true;
  size_t at = groupLineFrom_ + (NamelistGroupBytes - groupBefore_);
  return fail({lineNumber_, static_cast<long>(at) + 1}, GroupTooLong);
}

void NamelistReader::notice(TextPosition at, std::string what) {
  // The count is kept apart from notices_, which callers can empty through notices(); the limit
  // therefore holds for the whole file. Warning 101 becomes the closing message, and later ones
  // are only counted.
  if (noticesTold_ < NamelistNoticeCount)
    notices_.push_back({at, std::move(what)});
  else if (noticesTold_ == NamelistNoticeCount)
    notices_.push_back({at, "after " + std::to_string(NamelistNoticeCount) +
                                " warnings the rest of the file's are not told"});
  ++noticesTold_;
}

// Returns false so that callers can write "return fail(...)". The first error wins: when
// nextLine() stops at a bound inside a group, readGroup() or readValues() then reports a missing
// '/', and that must not hide the real cause.
bool NamelistReader::fail(TextPosition at, std::string what) {
  if (!failed_) error_ = {at, std::move(what)};
  failed_ = true;
  return false;
}

bool NamelistReader::skipBlanks(std::string* written) {
  for (;;) {
    if (atLineEnd()) {
      // A line end has no byte in line_, so a blank is put in its place; otherwise values on two
      // lines would run together in the item's written form. Comments are left out of it.
      if (written) written->push_back(' ');
      if (!nextLine()) return false;
      continue;
    }
    char c = current();
    if (c == '!') {
      pos_ = line_.size();  // a comment, to the line end
    } else if (IsBlank(c)) {
      if (written) written->push_back(c == '\t' ? ' ' : c);
      ++pos_;
    } else {
      return true;
    }
  }
}

std::string NamelistReader::name() {
  size_t start = pos_;
  while (!atLineEnd() && IsNameByte(current())) ++pos_;
  return line_.substr(start, pos_ - start);
}

// Looks ahead without moving pos_, and within this line only.
bool NamelistReader::atObject() const {
  size_t p = pos_;
  if (p >= line_.size() || !IsLetter(line_[p])) return false;
  while (p < line_.size() && IsNameByte(line_[p])) ++p;
  while (p < line_.size() && IsBlank(line_[p])) ++p;
  return p < line_.size() && (line_[p] == '=' || line_[p] == '(');
}

bool NamelistReader::atGroupEnd() const {
  if (pos_ + 4 > line_.size() || (line_[pos_] != '&' && line_[pos_] != '$')) return false;
  // gfortran's end: "&END" in any case, whatever follows it ("&ENDS",
  // "&END MATL"); the rest of the line is not read.
  return UpperCase(line_.substr(pos_ + 1, 3)) == "END";
}

// Another kind of group, passed over to its closing '/' (strings and '!'
// comments taken as such within each line), or to the next line that
// begins a group: the models look for their groups line by line, so a line
// that begins with '&' and a name begins one, whatever came before it.
void NamelistReader::skipGroup() {
  for (;;) {
    // Reset for every line, so a quote left open on one line does not hide a '/' on the next.
    char quote = 0;
    for (; !atLineEnd(); ++pos_) {
      char c = current();
      if (quote) {
        if (c == quote) quote = 0;  // a doubled quote closes and opens again
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '!') {
        break;
      } else if (c == '/') {
        ++pos_;
        restOfLine();
        return;
      }
    }
    if (!nextLine()) return;
    // This line is already read. pending_ makes next() look at it instead of reading past it and
    // losing the group.
    if (beginsGroup()) {
      pending_ = true;
      return;
    }
  }
}

bool NamelistReader::beginsGroup() const {
  size_t p = 0;
  while (p < line_.size() && IsBlank(line_[p])) ++p;
  return p + 1 < line_.size() && line_[p] == '&' && IsLetter(line_[p + 1]);
}

// The rest of a line after a group's closing '/', which the models do not
// read: a MATL group there (outside strings) is told of.
void NamelistReader::restOfLine() {
  char quote = 0;
  while (!atLineEnd()) {
    char c = current();
    if (quote || c == '\'' || c == '"') {
      // The same quote closes the string, the other kind inside it changes nothing, and outside a
      // string either kind opens one.
      quote = quote == c ? 0 : quote ? quote : c;
      ++pos_;
      continue;
    }
    if (c != '&') {
      ++pos_;
      continue;
    }
    const TextPosition at = here();
    ++pos_;
    std::string object = name();
    if (UpperCase(object) == "MATL" && (atLineEnd() || IsBlank(current())))
      notice(at, "a MATL group the models do not read (after another group on the line)");
  }
}

NamelistReader::Next NamelistReader::next(NamelistGroup& group) {
  if (failed_) return Next::Malformed;
  auto ended = [&] {
    // The failed read comes first, since a read that breaks off inside a group also leaves a "no
    // closing /" error behind.
    return readErrno_ != 0 ? Next::ReadFailed : failed_ ? Next::Malformed : Next::End;
  };
  for (;;) {
    if (!pending_ && !nextLine()) return ended();
    pending_ = false;
    if (!beginsGroup()) continue;  // text outside the groups
    while (IsBlank(current())) ++pos_;
    const TextPosition at = here();
    size_t from = pos_;
    ++pos_;
    std::string object = name();
    bool ends = atLineEnd() || IsBlank(current());
    // The name must match exactly and end at a blank or the line end: "&MATL/" is passed over like
    // any other group.
    if (object == "MATL" && ends) {
      group = NamelistGroup{at, {}};
      groupAt_ = at;
      inGroup_ = true;
      groupBefore_ = 0;
      // The group's bytes count from its '&'; text before it on the line is not charged to the
      // group.
      groupLineFrom_ = from;
      bool read = readGroup(group) && groupWithinBound();
      inGroup_ = false;
      if (!read) return readErrno_ != 0 ? Next::ReadFailed : Next::Malformed;
      restOfLine();
      return Next::Group;
    }
    if (UpperCase(object) == "MATL" && ends)
      notice(at, "a MATL group the models do not read (small letters)");
    skipGroup();
    // skipGroup() returns nothing, so its failures are picked up here. At a plain end of input the
    // loop goes round once more and nextLine() gives the End.
    if (readErrno_ != 0 || failed_) return ended();
  }
}

bool NamelistReader::readGroup(NamelistGroup& group) {
  for (;;) {
    // nextLine() may already have set an error, which fail() then keeps; this message is for a
    // file that simply ends. It points at the group's '&', as there is no better place at the end
    // of the file.
    if (!skipBlanks(nullptr)) return fail(group.at, "the MATL group has no closing /");
    if (!groupWithinBound()) return false;
    char c = current();
    if (c == '/') {
      ++pos_;
      return true;
    }
    if (atGroupEnd()) {
      pos_ += 4;
      return true;
    }
    if (c == ',') {
      ++pos_;
      continue;
    }
    if (!IsLetter(c)) return fail(here(), "a parameter name or the closing / is expected");
    NamelistItem item;
    if (!readItem(item)) return false;
    group.items.push_back(std::move(item));
  }
}

// The name, its subscripts and the '=' must share one line, as only blanks are skipped between
// them. Case is kept in the written form and raised in object: "Tk (1) = 5" gives object TK and
// written "Tk(1)=5".
bool NamelistReader::readItem(NamelistItem& item) {
  item.at = here();
  std::string written = name();
  item.object = UpperCase(written);
  while (!atLineEnd() && IsBlank(current())) ++pos_;
  if (!atLineEnd() && current() == '(') {
    size_t start = pos_;
    if (!readSubscripts(item)) return false;
    written += line_.substr(start, pos_ - start);
    while (!atLineEnd() && IsBlank(current())) ++pos_;
  }
  if (atLineEnd() || current() != '=') return fail(here(), "= is expected after " + item.object);
  ++pos_;
  written += "=";
  item.written = std::move(written);
  if (!readValues(item)) return false;
  TrimSeparator(item.written);
  // The values as the file gives them, without the blanks before the first.
  size_t first = item.written.find_first_not_of(' ', item.written.find('=') + 1);
  item.written.erase(item.written.find('=') + 1, first == std::string::npos
                                                     ? std::string::npos
                                                     : first - item.written.find('=') - 1);
  return true;
}

// Gathers one range for each dimension: "(1:3,2)" gives 1 to 3, then 2 to 2. Blanks are allowed
// around each integer.
bool NamelistReader::readSubscripts(NamelistItem& item) {
  ++pos_;  // '('
  auto integer = [&](long& into) {
    while (!atLineEnd() && IsBlank(current())) ++pos_;
    bool negative = false;
    // The comma operator keeps both steps under the if: the sign is noted before pos_ moves past
    // it.
    if (!atLineEnd() && (current() == '+' || current() == '-')) negative = current() == '-', ++pos_;
    if (atLineEnd() || !IsDigit(current()))
      return fail(here(), "a subscript of " + item.object + " is expected");
    long value = 0;
    for (; !atLineEnd() && IsDigit(current()); ++pos_) {
      // Tested before the multiplication, so value * 10 + 9 still fits in a long.
      if (value > (LONG_MAX - 9) / 10)
        return fail(here(), "a subscript of " + item.object + " is too large");
      value = value * 10 + (current() - '0');
    }
    into = negative ? -value : value;
    while (!atLineEnd() && IsBlank(current())) ++pos_;
    return true;
  };
  for (;;) {
    NamelistSubscript s;
    if (!integer(s.first)) return false;
    s.last = s.first;
    if (!atLineEnd() && current() == ':') {
      ++pos_;
      if (!integer(s.last)) return false;
    }
    item.subscripts.push_back(s);
    if (!atLineEnd() && current() == ',') {
      ++pos_;
      continue;
    }
    if (!atLineEnd() && current() == ')') {
      ++pos_;
      return true;
    }
    return fail(here(), ") is expected after the subscripts of " + item.object);
  }
}

// Reads values until the closing mark or the next object, and leaves pos_ on it for readGroup() to
// take.
bool NamelistReader::readValues(NamelistItem& item) {
  bool afterValue = false;  // a comma after a value is its separator, not a null value
  long count = 0;           // the values so far, a repeat count counting as so many
  // Counts `more` values at `at`; false past the bound.
  auto within = [&](long more, TextPosition at) {
    count += more;
    if (count <= NamelistParameterValues) return true;
    return fail(at, item.object + " has more than " + std::to_string(NamelistParameterValues) +
                        " values; the rest of the file is not read");
  };
  for (;;) {
    if (!skipBlanks(&item.written)) return fail(groupAt_, "the MATL group has no closing /");
    if (!groupWithinBound()) return false;
    char c = current();
    if (c == '/' || atGroupEnd()) return true;
    if (c == ',') {
      // In "A=1,,3" the first comma only ends the 1 and the second adds a null, giving 1, null, 3.
      // A comma at the end, as in "A=1,", adds nothing.
      if (!afterValue) {
        if (!within(1, here())) return false;
        NamelistValue null;
        null.at = here();
        item.values.push_back(null);
      }
      afterValue = false;
      item.written.push_back(',');
      ++pos_;
      continue;
    }
    // T and F are letters too, so a letter alone does not end the values: in "A=T B=2" the T is a
    // value, as no '=' or '(' follows it, and B begins the next item.
    if (IsLetter(c) && atObject()) return true;
    const TextPosition at = here();
    NamelistValue value;
    if (!readValue(value, item.written)) return false;
    // Uses the place before the repeat count, because readValue() moves value.at on to the
    // constant.
    if (!within(value.repeat, at)) return false;
    item.values.push_back(std::move(value));
    afterValue = true;
    if (!atLineEnd() && !IsBlank(current()) && current() != ',' && current() != '/' &&
        current() != '!')
      return fail(here(), "a blank, a comma or the closing / is expected after " + item.object +
                              "'s value");
  }
}

bool NamelistReader::readValue(NamelistValue& value, std::string& written) {
  value.at = here();
  size_t start = pos_;
  // A repeat count: digits and '*'.
  size_t p = pos_;
  while (p < line_.size() && IsDigit(line_[p])) ++p;
  // The digits are taken as a count only when a '*' follows; otherwise pos_ has not moved and they
  // are read again as a number.
  if (p > pos_ && p < line_.size() && line_[p] == '*') {
    long repeat = 0;
    for (size_t i = pos_; i < p; ++i) {
      if (repeat > (INT_MAX - 9) / 10) return fail(value.at, "the repeat count is too large");
      repeat = repeat * 10 + (line_[i] - '0');
    }
    if (repeat == 0) return fail(value.at, "a repeat count must be above 0");
    value.repeat = repeat;
    pos_ = p + 1;
    written += line_.substr(start, pos_ - start);
    if (atLineEnd() || IsBlank(current()) || current() == ',' || current() == '/' ||
        current() == '!')
      return true;  // so many null values
    // For "3*0.5" at column 5 the value is placed at column 7 and its text is "0.5"; the "3*" is
    // only in the written form and in repeat.
    value.at.column = column();
    start = pos_;
  }
  char c = current();
  if (c == '\'' || c == '"') return readString(value, written);
  // A point needs a digit after it to begin a number, which tells ".5" from ".TRUE.".
  bool number = IsDigit(c) || c == '+' || c == '-' ||
                (c == '.' && pos_ + 1 < line_.size() && IsDigit(line_[pos_ + 1]));
  if (number) {
    if (!readNumber(value)) return false;
  } else if (c == '.' || Upper(c) == 'T' || Upper(c) == 'F') {
    size_t q = pos_ + (c == '.' ? 1 : 0);
    if (q >= line_.size() || (Upper(line_[q]) != 'T' && Upper(line_[q]) != 'F'))
      return fail(value.at, "a value is expected");
    value.kind = NamelistValue::Kind::Logical;
    value.logical = Upper(line_[q]) == 'T';
    pos_ = q + 1;
    while (!atLineEnd() && !IsBlank(current()) && current() != ',' && current() != '/') ++pos_;
  } else {
    return fail(value.at, "a value is expected");
  }
  // Numbers and logicals stay within one line, so start still refers to the same line_. Strings
  // may not, and so build their text byte by byte.
  value.text = line_.substr(start, pos_ - start);
  written += value.text;
  return true;
}

bool NamelistReader::readString(NamelistValue& value, std::string& written) {
  value.kind = NamelistValue::Kind::Text;
  const TextPosition at = here();
  char quote = current();
  written.push_back(quote);
  ++pos_;
  for (;;) {
    if (atLineEnd()) {
      // The blank goes to the written form alone; the string's own text joins the two lines with
      // nothing between.
      written.push_back(' ');
      if (!nextLine())
        return fail(at, std::string("the string has no closing ") +
                            (quote == '\'' ? "apostrophe" : "quotation mark"));
      continue;
    }
    char c = current();
    // Looking one byte ahead lets a string of exactly the bound still close, while a doubled quote
    // there counts as one byte too many. A quote at the line end closes.
    bool closes = c == quote && (pos_ + 1 >= line_.size() || line_[pos_ + 1] != quote);
    if (!closes && value.text.size() == NamelistStringBytes)
      return fail(here(), "the string is longer than " + std::to_string(NamelistStringBytes) +
                              " bytes; the rest of the file is not read");
    ++pos_;
    written.push_back(c);
    if (c != quote) {
      value.text.push_back(c);
      continue;
    }
    if (!atLineEnd() && current() == quote) {  // a doubled quote is one
      value.text.push_back(c);
      written.push_back(c);
      ++pos_;
      continue;
    }
    return true;
  }
}

// Keeps the digits as text and converts nothing: "-12.50E-1" gives negative, digits "1250",
// pointAt 2 and exponent -1, which is -1.25.
bool NamelistReader::readNumber(NamelistValue& value) {
  value.kind = NamelistValue::Kind::Number;
  if (current() == '+' || current() == '-') {
    value.negative = current() == '-';
    ++pos_;
  }
  bool point = false;
  for (; !atLineEnd(); ++pos_) {
    char c = current();
    if (IsDigit(c)) {
      value.digits.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
      value.pointAt = static_cast<long>(value.digits.size());
    } else {
      break;
    }
  }
  if (!point) value.pointAt = static_cast<long>(value.digits.size());
  // Catches a lone sign or point, which the loop above accepts without a digit.
  if (value.digits.empty()) return fail(value.at, "a number is expected");
  if (!atLineEnd() &&
      (Upper(current()) == 'E' || Upper(current()) == 'D' || Upper(current()) == 'Q')) {
    ++pos_;
    bool negative = false;
    if (!atLineEnd() && (current() == '+' || current() == '-')) {
      negative = current() == '-';
      ++pos_;
    }
    if (atLineEnd() || !IsDigit(current()))
      return fail(value.at, "the number's exponent has no digits");
    long exponent = 0;
    // Stops growing at the cap but keeps moving pos_: "1E1234567" gives 123456. Longer exponents
    // cannot overflow, and none of their digits are left to be taken for another value.
    for (; !atLineEnd() && IsDigit(current()); ++pos_)
      if (exponent < ExponentCap) exponent = exponent * 10 + (current() - '0');
    value.exponent = negative ? -exponent : exponent;
  }
  // A second point ends the digits, so "1.2.3" is refused here rather than split in two.
  if (!atLineEnd() && !IsBlank(current()) && current() != ',' && current() != '/' &&
      current() != '!')
    return fail(value.at, "a number is expected");
  return true;
}

NamelistSource NamelistFromText(std::string_view data) {
  // The lambda is mutable because offset moves on with each call. It never passes the size, so the
  // subtraction cannot wrap, and at the end n is 0, which the reader takes as the end of the
  // input.
  return [data, offset = size_t{0}](char* block, size_t size) mutable -> ssize_t {
    size_t n = std::min(size, data.size() - offset);
    std::memcpy(block, data.data() + offset, n);
    offset += n;
    return static_cast<ssize_t>(n);
  };
}

}  // namespace peltori::pelbank
