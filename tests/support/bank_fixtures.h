// The bank files as the tests build them and expect them back, and the one
// test material they are built from. Every byte is written here from the
// record layouts, never with the program's own writers, so that a fault in
// those shows as a difference:
//   name file  := { name(23) comment(75) CR LF } terminator
//   terminator := 23 blanks CR LF
//   value file := { value(10) * 40 CR LF }, one record a material
//   value      := E10.5 of a value that is not negative: "." 5 digits "E" sign 2 digits
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/data_bank.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace peltori::testing {

// ---- Records --------------------------------------------------------------

inline std::string NameRecord(std::string_view name, std::string_view comment = "") {
  return Padded(name, 23) + Padded(comment, 75) + "\r\n";
}

inline const std::string Terminator = std::string(23, ' ') + "\r\n";

// The record of value texts (each ten columns), item 1 first.
inline std::string ValueRecord(const std::vector<std::string>& values) {
  std::string record;
  for (const auto& v : values) record += v;
  return record + "\r\n";
}

// ---- The test material ----------------------------------------------------

// The E10.5 text of item `item` of the material tagged `tag`: ".1TTIIE+03"
// for tag TT and item II, the value 100 + TT + II / 100.
inline std::string ValueText(int tag, int item) {
  char text[16];
  std::snprintf(text, sizeof text, ".1%02d%02dE+03", tag, item);
  return text;
}

// The 40 value texts of a tagged material, item 1 first.
inline std::vector<std::string> TaggedValues(int tag) {
  std::vector<std::string> values;
  for (int item = 1; item <= ValuesPerMaterial; ++item) values.push_back(ValueText(tag, item));
  return values;
}

// A material of a test: its name and comment, and its values. A tag (1 to
// 99) gives every value its material's tag and its item number in its
// digits (see ValueText), so that a bank file shows which material each
// value came from; without a tag every value is 0 but those given as
// (item, value). In memory it is the bank's own record.
struct Material {
  std::string name;
  std::string comment;
  int tag = 0;
  std::vector<std::pair<int, double>> given;

  Material() = default;
  Material(std::string_view name, std::string_view comment, int tag = 0)
      : name(name), comment(comment), tag(tag) {}
  Material(std::string_view name, std::string_view comment,
           std::initializer_list<std::pair<int, double>> values)
      : name(name), comment(comment), given(values) {}

  // A test material is the bank's record wherever one is asked for.
  operator MaterialRecord() const {
    MaterialRecord m;
    m.name.assign(name);
    m.comment.assign(comment);
    if (tag != 0)
      for (int item = 1; item <= ValuesPerMaterial; ++item)
        m.values[item] = 100 + tag + item / 100.0;
    for (auto [item, value] : given) m.values[item] = value;
    return m;
  }
};

// The files of a bank of tagged materials, as the save writes them.
inline std::string BankNameFile(const std::vector<Material>& bank) {
  std::string file;
  for (const auto& m : bank) file += NameRecord(m.name, m.comment);
  return file + Terminator;
}
inline std::string BankValueFile(const std::vector<Material>& bank) {
  std::string file;
  for (const auto& m : bank) file += ValueRecord(TaggedValues(m.tag));
  return file;
}

inline void WriteBank(const TempDir& dir, const std::vector<Material>& bank) {
  dir.write("PELNAM", BankNameFile(bank));
  dir.write("PELDAT", BankValueFile(bank));
}

inline std::vector<std::string> NamesOf(const std::vector<Material>& bank) {
  std::vector<std::string> names;
  for (const auto& m : bank) names.push_back(m.name);
  return names;
}

// ---- Banks of numbered materials ------------------------------------------

// Names "MATERIAL 1" to "MATERIAL n".
inline std::vector<std::string> MaterialNames(int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) names.push_back("MATERIAL " + std::to_string(i));
  return names;
}

// A name file of the given names (comment "comment of <name>") and its
// terminator, as the save writes it.
inline std::string NameFile(const std::vector<std::string>& names, bool terminator = true) {
  std::string file;
  for (const std::string& name : names) file += NameRecord(name, "comment of " + name);
  return terminator ? file + Terminator : file;
}

// Value item j (1 to 40) of material m, in exponent form with five digits:
// every item differs, items 21 to 40 are not zero, and each field is as the
// save writes it, so that a save of what was loaded gives the same bytes.
inline std::string ValueField(int m, int j) {
  char field[16];
  std::snprintf(field, sizeof field, ".1%02d%02dE%c%02d", m % 100, j, j % 2 == 0 ? '+' : '-',
                (m + j) % 100);
  return field;
}

inline std::string ValueRecord(int m) {
  std::string record;
  for (int j = 1; j <= ValuesPerMaterial; ++j) record += ValueField(m, j);
  return record + "\r\n";
}

// A value file of materials first to last (records for each).
inline std::string ValueFile(int count, int first = 1) {
  std::string file;
  for (int m = first; m < first + count; ++m) file += ValueRecord(m);
  return file;
}

// A name file of `count` materials named "MATERIAL <i>" (comment
// "comment <i>") and its terminator.
inline std::string NameFileOf(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i)
    file += NameRecord("MATERIAL " + std::to_string(i), "comment " + std::to_string(i));
  return file + Terminator;
}

// Value j (1 to 40) of record i (1 to 99), i + j / 100, in E10.5: the
// digits of the value in hundredths, filled with zeros to five, after the
// point, and the exponent that puts the point back.
inline std::string HundredthsField(int i, int j) {
  const std::string digits = std::to_string(i * 100 + j);  // 101 to 9940
  const std::string mantissa = (digits + "0000").substr(0, 5);
  return "." + mantissa + "E+0" + std::to_string(digits.size() - 2);
}

// A value file of `count` records; value j of record i is i + j / 100.
inline std::string ValueFileOf(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) {
    for (int j = 1; j <= ValuesPerMaterial; ++j) file += HundredthsField(i, j);
    file += "\r\n";
  }
  return file;
}

// ---- Line ends ------------------------------------------------------------

// The same bytes with every CR LF made `lineEnd`.
inline std::string WithLineEnds(std::string_view crlf, std::string_view lineEnd) {
  std::string out;
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n') {
      out += lineEnd;
      ++i;
    } else {
      out += crlf[i];
    }
  }
  return out;
}

// A bank of ALPHA and BETA whose files any save changes: LF line ends,
// where the save writes CR LF.
inline const std::string LfNameFile = WithLineEnds(NameFile({"ALPHA", "BETA"}), "\n");
inline const std::string LfValueFile = WithLineEnds(ValueFile(2), "\n");

inline void PutLfBank(const TempDir& dir) {
  dir.write("PELNAM", LfNameFile);
  dir.write("PELDAT", LfValueFile);
}

}  // namespace peltori::testing
