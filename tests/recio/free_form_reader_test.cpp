// Free-form numbers: what each call stores, its status, and where the next
// call starts reading.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "recio/free_form_reader.h"
#include "recio/io_status.h"
#include "recio/unit.h"
#include "recio/unit_internals.h"
#include "support/memory_file.h"

namespace peltori {
namespace {

// The console input unit reading the given bytes from a file in memory.
class Typed {
 public:
  explicit Typed(const std::string& bytes) : input_(bytes) {
    unit.bindConsole(input_.fd(), -1, nullptr);
  }

  // More bytes at the end of the input, after what has been read.
  // The read offset stays where the unit left it.
  void append(const std::string& bytes) { input_.append(bytes); }

  Unit unit{Unit::ConsoleInNumber};

 private:
  testing::MemoryFile input_;
};

enum class Outcome { Ok, EndOfInput, Failed };

Outcome outcomeOf(const IoStatus& status) {
  if (status.ok()) return Outcome::Ok;
  if (status.endOfInput()) return Outcome::EndOfInput;
  EXPECT_TRUE(status.failed()) << "status " << status.code();
  return Outcome::Failed;
}

const char* nameOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok: return "ok";
    case Outcome::EndOfInput: return "end of input";
    case Outcome::Failed: return "failed";
  }
  return "?";
}

// One destination: its kind, its value before the call and after it.
struct Slot {
  bool integer;
  double before;
  double after;
};
Slot I(double before, double after) { return {true, before, after}; }
Slot R(double before, double after) { return {false, before, after}; }

struct Case {
  const char* what;
  std::string input;
  std::vector<Slot> slots;
  Outcome outcome;
  // The next call reads one real that holds -1 before it.
  Outcome nextOutcome;
  double nextValue;
};

const std::string Digits30 = "123456789012345678901234567890";
const std::string Zeros29 = std::string(29, '0');

// One case a line, as the table reads best.
// clang-format off
const Case Cases[] = {
    // Separators between values, and values spread over lines.
    {"comma", "3,1.5\n9\n", {I(0, 3), R(0, 1.5)}, Outcome::Ok, Outcome::Ok, 9},
    {"blank", "3 1.5\n9\n", {I(0, 3), R(0, 1.5)}, Outcome::Ok, Outcome::Ok, 9},
    {"blanks around a comma", "  3 , 1.5  \n9\n", {I(0, 3), R(0, 1.5)}, Outcome::Ok, Outcome::Ok, 9},
    {"tabs", "\t3\t1.5\t\n9\n", {I(0, 3), R(0, 1.5)}, Outcome::Ok, Outcome::Ok, 9},
    {"second value on the next line", "3\n1.5\n9\n", {I(0, 3), R(0, 1.5)}, Outcome::Ok, Outcome::Ok, 9},
    {"comma at a line end is no null item", "3,\n1.5\n9\n", {I(0, 3), R(0, 1.5)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"empty and blank lines are passed over", "\n   \n\t\n3\n\n1.5\n9\n", {I(0, 3), R(0, 1.5)},
     Outcome::Ok, Outcome::Ok, 9},
    {"CR LF line ends", "3\r\n1.5\r\n9\r\n", {I(0, 3), R(0, 1.5)}, Outcome::Ok, Outcome::Ok, 9},
    {"lone CR line ends", "3\r\r1.5\r9\r", {I(0, 3), R(0, 1.5)}, Outcome::Ok, Outcome::Ok, 9},

    // Null items and the slash.
    {"a comma alone", ",\n9\n", {R(4, 4)}, Outcome::Ok, Outcome::Ok, 9},
    {"a slash alone", "/\n9\n", {R(4, 4)}, Outcome::Ok, Outcome::Ok, 9},
    {"leading comma", ",5\n9\n", {I(1, 1), R(2, 5)}, Outcome::Ok, Outcome::Ok, 9},
    {"two commas", "1,,3\n9\n", {I(7, 1), I(7, 7), I(7, 3)}, Outcome::Ok, Outcome::Ok, 9},
    {"blanks between two commas", "1 , , 3\n9\n", {I(7, 1), I(7, 7), I(7, 3)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"slash after a value", "3/\n9\n", {I(1, 3), R(2, 2)}, Outcome::Ok, Outcome::Ok, 9},
    {"trailing commas", "3,,\n9\n", {I(1, 3), R(2, 2)}, Outcome::Ok, Outcome::Ok, 9},
    {"slash ends the list", "1,/,5 6\n9\n", {I(7, 1), I(7, 7), I(7, 7), I(7, 7)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"values after a slash are dropped", "/5\n9\n", {I(1, 1), I(2, 2)}, Outcome::Ok, Outcome::Ok, 9},

    // Repeats.
    {"repeat into an integer and a real", "2*7\n9\n", {I(0, 7), R(0, 7)}, Outcome::Ok, Outcome::Ok, 9},
    {"repeated null items", "2*\n9\n", {I(1, 1), R(2, 2)}, Outcome::Ok, Outcome::Ok, 9},
    {"repeated null items, then a value", "2*,5\n9\n", {I(1, 1), R(2, 2), R(3, 5)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"blank after the asterisk makes nulls", "2* 5\n9\n", {I(1, 1), R(2, 2), R(3, 5)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"repeated nulls, then a slash", "2*/5\n9\n", {I(1, 1), R(2, 2), R(3, 3)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"count larger than the destinations", "3*2.5 4\n9\n", {R(0, 2.5), R(0, 2.5)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"count of one", "1*5 6\n9\n", {I(0, 5), I(0, 6)}, Outcome::Ok, Outcome::Ok, 9},
    {"count of zero fills every destination", "0*4\n9\n", {I(0, 4), R(0, 4), I(0, 4)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"repeat then more values", "2*1 3\n9\n", {I(0, 1), I(0, 1), I(0, 3)}, Outcome::Ok, Outcome::Ok, 9},
    {"a repeat count longer than any number", Digits30 + "1*5\n9\n", {I(0, 5), R(0, 5)}, Outcome::Ok, Outcome::Ok, 9},
    {"31 digits and no asterisk are too long a number", Digits30 + "1 5\n9\n", {I(4, 4), R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"signed repeated value, cut for the integer", "2*-1.55E1\n9\n", {R(0, -15.5), I(0, -15)},
     Outcome::Ok, Outcome::Ok, 9},
    {"digits then a point are no count", "12.5*3\n9\n", {R(0, 0)}, Outcome::Failed, Outcome::Ok, 9},
    {"a repeated value too large for the integer", "2*3E9\n9\n", {R(0, 3e9), I(1, 1)},
     Outcome::Failed, Outcome::Ok, 9},
    {"junk after a repeated value stores it nowhere", "2*5x\n9\n", {I(0, 0), I(1, 1)}, Outcome::Failed, Outcome::Ok, 9},
    {"asterisk twice", "2**5\n9\n", {I(1, 1), I(1, 1)}, Outcome::Failed, Outcome::Ok, 9},

    // Number syntax.
    {"point with digits on one side only", "5. .5 -.5 +5 -0\n9\n",
     {R(0, 5), R(0, 0.5), R(0, -0.5), R(0, 5), R(1, 0)}, Outcome::Ok, Outcome::Ok, 9},
    {"exponent letters", "1.5E3 1.5e3 1.5D3 1.5d3 1.5+3 5.E1\n9\n",
     {R(0, 1500), R(0, 1500), R(0, 1500), R(0, 1500), R(0, 1500), R(0, 50)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"negative exponents", "1.5-3 2e-2 -2.5D-1 1E+2\n9\n",
     {R(0, 1.5e-3), R(0, 0.02), R(0, -0.25), R(0, 100)}, Outcome::Ok, Outcome::Ok, 9},
    {"a blank ends a number", "1 5\n9\n", {I(0, 1), I(0, 5)}, Outcome::Ok, Outcome::Ok, 9},
    {"integers cut toward zero", "2.9 -2.5 1E1 0.5 -0.5 1.5E3 25E-1\n9\n",
     {I(7, 2), I(7, -2), I(7, 10), I(7, 0), I(7, 0), I(7, 1500), I(7, 2)}, Outcome::Ok, Outcome::Ok, 9},
    {"integer range ends", "2147483647 -2147483648 -2147483648.9\n9\n",
     {I(0, 2147483647), I(0, -2147483648.0), I(0, -2147483648.0)}, Outcome::Ok, Outcome::Ok, 9},
    {"30 mantissa digits", Digits30 + "\n9\n", {R(0, 123456789012345678901234567890.0)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"sign and 29 digits", "-" + Digits30.substr(1) + "\n9\n",
     {R(0, -23456789012345678901234567890.0)}, Outcome::Ok, Outcome::Ok, 9},
    {"the point is not counted", "." + Zeros29 + "1\n9\n", {R(0, 1e-30)}, Outcome::Ok, Outcome::Ok, 9},
    {"30 exponent digits", "1E" + Zeros29 + "2\n9\n", {R(0, 100)}, Outcome::Ok, Outcome::Ok, 9},
    {"exponent sign and 29 digits", "1E-" + Zeros29.substr(1) + "2\n9\n", {R(0, 0.01)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"huge exponent of a zero", "0E99999999 0.0-99999999\n9\n", {R(1, 0), I(1, 0)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"tiny values into an integer", "1E-400 1E-" + std::string(29, '9') + "\n9\n", {I(1, 0), I(1, 0)},
     Outcome::Ok, Outcome::Ok, 9},

    // Numbers that cannot be read: the call fails, the rest of the line goes.
    {"a letter", "abc\n9\n", {I(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"Y", "Y\n9\n", {I(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"semicolon", ";\n9\n", {I(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"junk after a value stores nothing", "12abc\n9\n", {I(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"a letter right after an integer", "3x\n9\n", {I(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"a typo after the second value keeps the first", "3,85O\n9\n", {I(0, 3), R(2, 2)},
     Outcome::Failed, Outcome::Ok, 9},
    {"the same after a blank", "17 7OO\n9\n", {I(0, 17), R(2, 2)}, Outcome::Failed, Outcome::Ok, 9},
    {"a typo after a number too large is a typo", "1E400x\n9\n", {R(2, 2)}, Outcome::Failed,
     Outcome::Ok, 9},
    {"second point", "1.5.3\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"semicolon after a value", "3;4\n9\n", {I(4, 4), I(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"earlier destinations keep their values", "5,abc\n9\n", {I(0, 5), R(2, 2)}, Outcome::Failed,
     Outcome::Ok, 9},
    {"sign alone", "-\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"sign then blank", "- 5\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"point alone", ".\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"point before an exponent", ".E3\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"letter without exponent digits", "1E\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"exponent sign without digits", "1E+\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"blank inside an exponent", "1E 5\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"trailing sign", "2-\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"junk after an exponent", "1E5x\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"31 mantissa digits", Digits30 + "1\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"sign and 30 digits", "-" + Digits30 + "\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"31 digits around a point", "1." + Digits30 + "\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"31 exponent digits", "1E" + Zeros29 + "12\n9\n", {R(4, 4)}, Outcome::Failed, Outcome::Ok, 9},
    {"exponent sign and 30 digits", "1E-" + Zeros29 + "1\n9\n", {R(4, 4)}, Outcome::Failed,
     Outcome::Ok, 9},

    // Numbers that do not fit their destination are failed reads too.
    {"real overflow", "3 1E400 4\n9\n", {I(0, 3), R(2, 2), R(2, 2)}, Outcome::Failed, Outcome::Ok, 9},
    {"real underflow", "1E-400\n9\n", {R(2, 2)}, Outcome::Failed, Outcome::Ok, 9},
    {"below the smallest normal double", "1E-310\n9\n", {R(2, 2)}, Outcome::Failed, Outcome::Ok, 9},
    {"integer overflow", "99999999999\n9\n", {I(2, 2)}, Outcome::Failed, Outcome::Ok, 9},
    {"just past the integer range", "2147483648 -2147483649\n9\n", {I(2, 2), I(2, 2)},
     Outcome::Failed, Outcome::Ok, 9},
    {"integer overflow by exponent", "3E9\n9\n", {I(2, 2)}, Outcome::Failed, Outcome::Ok, 9},

    // The rest of the line is dropped after the last destination.
    {"values beyond the destinations", "3,1.5,5,2.0\n9\n", {I(0, 3), R(0, 1.5)}, Outcome::Ok,
     Outcome::Ok, 9},
    {"anything after the last value", "7 garbage !!\n9\n", {I(0, 7)}, Outcome::Ok, Outcome::Ok, 9},

    // The end of input, which lasts.
    {"nothing typed", "", {I(4, 4)}, Outcome::EndOfInput, Outcome::EndOfInput, -1},
    {"only empty lines", "\n  \n\n", {I(4, 4)}, Outcome::EndOfInput, Outcome::EndOfInput, -1},
    {"input ends before the second value", "3,", {I(4, 3), R(4, 4)}, Outcome::EndOfInput,
     Outcome::EndOfInput, -1},
    {"last line without a line end", "3", {I(4, 3)}, Outcome::Ok, Outcome::EndOfInput, -1},
    {"a filled call waits for no further line", "3\n", {I(4, 3)}, Outcome::Ok, Outcome::EndOfInput,
     -1},
    {"Ctrl-Z ends the input inside a line", "3 4\x1a" "5\n6\n", {I(0, 3), I(0, 4)}, Outcome::Ok,
     Outcome::EndOfInput, -1},
    {"Ctrl-Z on a line of its own", "3\n\x1a\n6\n", {I(0, 3), I(0, 0)}, Outcome::EndOfInput,
     Outcome::EndOfInput, -1},
};
// clang-format on

TEST(FreeFormRead, StoresValuesAndDropsTheRestOfTheLine) {
  for (const Case& c : Cases) {
    SCOPED_TRACE(c.what);
    Typed typed(c.input);
    std::vector<std::int32_t> integers(c.slots.size());
    std::vector<double> reals(c.slots.size());
    std::vector<Destination> destinations;
    for (size_t i = 0; i < c.slots.size(); ++i) {
      if (c.slots[i].integer) {
        integers[i] = static_cast<std::int32_t>(c.slots[i].before);
        destinations.emplace_back(&integers[i]);
      } else {
        reals[i] = c.slots[i].before;
        destinations.emplace_back(&reals[i]);
      }
    }

    IoStatus status = FreeFormRead(typed.unit, destinations.size(),
                                   [&](size_t index) { return destinations.at(index); });
    EXPECT_STREQ(nameOf(outcomeOf(status)), nameOf(c.outcome));
    for (size_t i = 0; i < c.slots.size(); ++i) {
      if (c.slots[i].integer)
        EXPECT_EQ(integers[i], static_cast<std::int32_t>(c.slots[i].after)) << "destination " << i;
      else
        EXPECT_EQ(reals[i], c.slots[i].after) << "destination " << i;
    }

    EXPECT_FALSE(UnitInternals::lines(typed.unit).inRecord())
        << "the rest of the line is dropped by the call";

    double next = -1;
    IoStatus nextStatus = FreeFormRead(typed.unit, {Destination(&next)});
    EXPECT_STREQ(nameOf(outcomeOf(nextStatus)), nameOf(c.nextOutcome)) << "next call";
    EXPECT_EQ(next, c.nextValue) << "next call";
  }
}

// The kind of failure names what went wrong, for the unit it happened on.
TEST(FreeFormRead, FailureKindsAndWhereTheyWereFound) {
  struct KindCase {
    std::string input;
    bool integer;
    IoFailure kind;
  };
  const KindCase cases[] = {
      {"abc\n", false, IoFailure::InvalidCharacter},
      {"1.5.3\n", false, IoFailure::InvalidCharacter},
      {"1E400\n", false, IoFailure::ArithmeticOverflow},
      {"1E400x\n", false, IoFailure::InvalidCharacter},  // the typo is found first
      {"-1E400\n", false, IoFailure::ArithmeticOverflow},
      {"1E-400\n", false, IoFailure::ArithmeticUnderflow},
      {"99999999999\n", true, IoFailure::ArithmeticOverflow},
      {"-2147483649\n", true, IoFailure::ArithmeticOverflow},
      // Exponents of 30 characters, far beyond any double or integer.
      {"1E" + std::string(30, '9') + "\n", false, IoFailure::ArithmeticOverflow},
      {"1E-" + std::string(29, '9') + "\n", false, IoFailure::ArithmeticUnderflow},
      {"1D" + std::string(30, '9') + "\n", true, IoFailure::ArithmeticOverflow},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.input);
    Typed typed(c.input);
    std::int32_t integer = 0;
    double real = 0;
    IoStatus status = c.integer ? FreeFormRead(typed.unit, {Destination(&integer)})
                                : FreeFormRead(typed.unit, {Destination(&real)});
    EXPECT_EQ(status.kind, c.kind);
    EXPECT_EQ(status.file, "CON");
    EXPECT_EQ(status.unit, Unit::ConsoleInNumber);
    EXPECT_EQ(status.record, 1);
  }

  // The system refusing the read: the unit's input is a directory.
  {
    int directory = ::open("/tmp", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    Unit unit{Unit::ConsoleInNumber};
    unit.bindConsole(directory, -1, nullptr);
    double real = 4;
    IoStatus status = FreeFormRead(unit, {Destination(&real)});
    EXPECT_EQ(status.kind, IoFailure::ReadFailure);
    EXPECT_EQ(real, 4.0);
    ::close(directory);
  }

  // An invalid character is placed after the characters of its line taken
  // so far, the offending one included; a line read before it counts not.
  Typed typed("\n  12abc\n");
  std::int32_t value = 0;
  IoStatus status = FreeFormRead(typed.unit, {Destination(&value)});
  EXPECT_EQ(status.kind, IoFailure::InvalidCharacter);
  EXPECT_EQ(status.position, 5);
  EXPECT_EQ(value, 0);
}

// The correction of a property: an item number, then a value into the item
// of that number.
TEST(FreeFormRead, DestinationChosenByAnEarlierValue) {
  Typed typed("3,850\n12 1.5E-2\n7,,\n5,abc\n");
  std::int32_t item = 0;
  std::array<double, 41> values{};
  values.fill(-1);
  std::vector<size_t> asked;
  auto correction = [&](size_t index) -> Destination {
    asked.push_back(index);
    if (index == 0) return Destination(&item);
    return Destination(&values.at(static_cast<size_t>(item)));
  };

  ASSERT_TRUE(FreeFormRead(typed.unit, 2, correction).ok());
  EXPECT_EQ(item, 3);
  EXPECT_EQ(values[3], 850.0);

  ASSERT_TRUE(FreeFormRead(typed.unit, 2, correction).ok());
  EXPECT_EQ(item, 12);
  EXPECT_EQ(values[12], 0.015);

  // A null value asks for no destination at all.
  asked.clear();
  ASSERT_TRUE(FreeFormRead(typed.unit, 2, correction).ok());
  EXPECT_EQ(item, 7);
  EXPECT_EQ(values[7], -1.0);
  EXPECT_EQ(asked, std::vector<size_t>{0});

  // The item number is stored before the value fails.
  EXPECT_TRUE(FreeFormRead(typed.unit, 2, correction).failed());
  EXPECT_EQ(item, 5);
  EXPECT_EQ(values[5], -1.0);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 3 && i != 12) {
      EXPECT_EQ(values[i], -1.0) << "item " << i;
    }
  }
}

// Every call is one statement of the unit, whatever its outcome; the end of
// input, once met, is met by every later call, even when more data follow.
TEST(FreeFormRead, CountsStatementsAndTheEndOfInputLasts) {
  Typed typed("1\nx\n2,\n");
  std::int32_t value = 0;
  EXPECT_TRUE(FreeFormRead(typed.unit, {Destination(&value)}).ok());
  EXPECT_EQ(typed.unit.recordCount(), 1);
  EXPECT_TRUE(FreeFormRead(typed.unit, {Destination(&value)}).failed());
  EXPECT_EQ(typed.unit.recordCount(), 2);

  std::int32_t second = 0;
  IoStatus ended = FreeFormRead(typed.unit, {Destination(&value), Destination(&second)});
  EXPECT_TRUE(ended.endOfInput());
  EXPECT_EQ(ended.record, 3);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(typed.unit.recordCount(), 3);
  EXPECT_TRUE(typed.unit.endOfInputSeen());

  typed.append("5\n");
  IoStatus again = FreeFormRead(typed.unit, {Destination(&second)});
  EXPECT_TRUE(again.endOfInput());
  EXPECT_EQ(again.record, 4);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(typed.unit.recordCount(), 4);
}

// Long lines are read without keeping them: blanks before a value, junk
// after it, or a number far too long.
TEST(FreeFormRead, ReadsLinesOfAnyLength) {
  const std::string blanks(3 << 20, ' ');
  const std::string digits(3 << 20, '7');
  Typed typed(blanks + "4" + blanks + "\n" + "5 " + digits + "x\n" + digits + "\n" + "6\n");
  std::int32_t value = 0;
  EXPECT_TRUE(FreeFormRead(typed.unit, {Destination(&value)}).ok());
  EXPECT_EQ(value, 4);
  EXPECT_TRUE(FreeFormRead(typed.unit, {Destination(&value)}).ok());
  EXPECT_EQ(value, 5);

  IoStatus tooLong = FreeFormRead(typed.unit, {Destination(&value)});
  EXPECT_EQ(tooLong.kind, IoFailure::InvalidCharacter);
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(FreeFormRead(typed.unit, {Destination(&value)}).ok());
  EXPECT_EQ(value, 6);
}

}  // namespace
}  // namespace peltori
