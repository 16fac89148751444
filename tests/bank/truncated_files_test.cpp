// A bank file cut off at any byte: the load either gives the materials that
// the bytes hold, or a failure that names the file and the record; never a
// crash and never values that the bytes do not say.
#include <gtest/gtest.h>

#include <string>

#include "bank_test_support.h"
#include "recio/fields.h"

namespace peltori::testing {
namespace {

class TruncatedBank : public InBankDirectory {
 protected:
  void SetUp() override {
    InBankDirectory::SetUp();
    saved.count = 3;
    const char* names[] = {"FIRST", "SECOND MATERIAL", "THIRD"};
    for (int i = 1; i <= 3; ++i) {
      MaterialRecord& m = saved.slot(i);
      m.name.assign(names[i - 1]);
      std::string comment = "comment of ";
      comment += names[i - 1];
      m.comment.assign(comment);
      // Exponents of one and two digits, signs and three-digit exponents,
      // so that cuts fall at every kind of character of a field.
      for (int j = 1; j <= ValuesPerMaterial; ++j)
        m.values[j] = (i * 1000 + j * 17) * (j % 3 == 0 ? 1e-7 : j % 3 == 1 ? 1e5 : 1e140);
    }
    ASSERT_TRUE(save(saved).ok());
    names_ = dir.read("PELNAM");
    values_ = dir.read("PELDAT");
    // What the load gives back of the whole files.
    ASSERT_TRUE(load().ok());
    whole = bank;
  }

  void expectMaterial(int i, const MaterialRecord& expected) {
    EXPECT_EQ(bank.slot(i).name, expected.name) << "material " << i;
    EXPECT_EQ(bank.slot(i).comment, expected.comment) << "material " << i;
    EXPECT_EQ(bank.slot(i).values, expected.values) << "material " << i;
  }

  DataBank saved;
  DataBank whole;
  std::string names_;
  std::string values_;
};

TEST_F(TruncatedBank, EveryPrefixOfTheNameFile) {
  ASSERT_EQ(names_.size(), 3u * 100 + 25);
  dir.write("PELDAT", values_);
  for (size_t length = 0; length <= names_.size(); ++length) {
    SCOPED_TRACE("PELNAM cut to " + std::to_string(length) + " bytes");
    dir.write("PELNAM", names_.substr(0, length));

    // Whole records, and the part of the one that the cut fell into.
    int complete = static_cast<int>(std::min<size_t>(length, 300) / 100);
    size_t partial = length >= 300 ? 0 : length % 100;
    if (partial == 99) {  // only the LF is missing: the record is whole
      ++complete;
      partial = 0;
    }
    int count = complete + (partial > 0 ? 1 : 0);

    IoStatus s = load();
    ASSERT_TRUE(s.ok()) << s.code();
    ASSERT_EQ(bank.count, count);
    for (int i = 1; i <= complete; ++i) expectMaterial(i, whole.slot(i));
    if (partial > 0) {
      // The cut record is the last one; the columns it lacks are blanks.
      std::string record = names_.substr(static_cast<size_t>(complete) * 100, partial);
      MaterialRecord expected = whole.slot(count);
      expected.name.assign(record.substr(0, std::min<size_t>(partial, NameWidth)));
      expected.comment.assign(partial > NameWidth ? record.substr(NameWidth) : "");
      expectMaterial(count, expected);
    }
    EXPECT_FALSE(notices.pastCapacity || notices.afterBlankName);
  }
}

TEST_F(TruncatedBank, EveryPrefixOfTheValueFile) {
  ASSERT_EQ(values_.size(), 3u * 402);
  dir.write("PELNAM", names_);
  int failures = 0;
  for (size_t length = 0; length <= values_.size(); ++length) {
    SCOPED_TRACE("PELDAT cut to " + std::to_string(length) + " bytes");
    dir.write("PELDAT", values_.substr(0, length));

    int complete = static_cast<int>(length / 402);
    size_t partial = length % 402;
    if (partial == 401) {
      ++complete;
      partial = 0;
    }
    int records = complete + (partial > 0 ? 1 : 0);  // records the bytes hold

    // The cut record: its whole fields, then the field the cut fell into,
    // read as the characters it has, then zeros.
    MaterialRecord cut;
    IoFailure cutFailure = IoFailure::None;
    size_t cutField = 0;
    if (partial > 0) {
      cut = whole.slot(records);
      size_t fields = partial / 10;
      size_t chars = partial % 10;
      for (size_t j = fields + 1; j <= 40; ++j) cut.values[static_cast<int>(j)] = 0;
      if (chars > 0) {
        cutField = fields + 1;
        std::string text = values_.substr(static_cast<size_t>(complete) * 402 + fields * 10, chars);
        text.resize(10, ' ');
        double value = 0;
        cutFailure = ReadExponentField(text, 5, value).failure;
        cut.values[static_cast<int>(cutField)] = value;
      }
    }

    IoStatus s = load();
    if (cutFailure != IoFailure::None) {
      ++failures;
      EXPECT_EQ(s.kind, cutFailure);
      EXPECT_EQ(s.file, "PELDAT");
      EXPECT_EQ(s.unit, 8);
      EXPECT_EQ(s.record, records);
      EXPECT_EQ(s.position, static_cast<long>(cutField * 10));
    } else if (records < 3) {
      ++failures;
      EXPECT_EQ(s.kind, IoFailure::EndOfInput);
      EXPECT_EQ(s.file, "PELDAT");
      EXPECT_EQ(s.unit, 8);
      EXPECT_EQ(s.record, records + 1);
      EXPECT_EQ(s.position, 0);
    } else {
      ASSERT_TRUE(s.ok()) << s.code() << " record " << s.record << " position " << s.position;
      ASSERT_EQ(bank.count, 3);
      for (int i = 1; i <= complete; ++i) expectMaterial(i, whole.slot(i));
      if (partial > 0) expectMaterial(3, cut);
    }
    if (s.ok()) continue;
    // Even a failed load stops at the failing record: those before it hold
    // exactly what the file says.
    for (int i = 1; i < static_cast<int>(s.record) && i <= complete; ++i)
      EXPECT_EQ(bank.slot(i).values, whole.slot(i).values) << "material " << i;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace peltori::testing
