/*
 * Turns the MATL groups that a NamelistReader delivers into the rows of an ImportTable.
 * ReadNamelistTable pulls one group at a time and gives it to a fresh GroupReader, which sorts the
 * items by parameter name and fills one ImportRow with values, notes and errors. A group with an
 * error leaves only its errors in the table; any other goes to GroupRows, which settles repeated
 * IDs, cuts names and decides where the row is kept. GroupReader and GroupRows work through
 * references to the row and the table, and the ID item points into the group just read, so each
 * group must be finished before the next is fetched.
 */
#include "pelbank/formats/namelist_import.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "bank/bank_files.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/namelist_decimal.h"
#include "recio/fields.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

namespace {

// Names a value that has the wrong kind, for the end of an error such as "a number is expected for
// DENSITY, not the logical ...".
std::string KindWords(const NamelistValue& value) {
  switch (value.kind) {
    case NamelistValue::Kind::Text: return "the string " + Apostrophed(value.text);
    case NamelistValue::Kind::Logical: return "the logical " + value.text;
    case NamelistValue::Kind::Number: return "the number " + value.text;
    case NamelistValue::Kind::Null: break;
  }
  return "no value";
}

// Counts what the item assigns, not how many entries were written: a repeat such as 3*0.5 is one
// entry with repeat 3 and counts as 3. Nulls count as well.
long ValueCount(const NamelistItem& item) {
  long count = 0;
  for (const NamelistValue& v : item.values) count += v.repeat;
  return count;
}

// One group read into a row: the ID, the parts it gives, its findings.
class GroupReader {
 public:
  // Serves a single group: the ID and the error count are not reset, and `row` must outlive the
  // reader.
  GroupReader(const ModelTable& model, const std::string& file, ImportRow& row)
      : model_(model), file_(file), row_(row) {}

  // False when the group has an error (among the row's findings).
  bool read(const NamelistGroup& group) {
    // The group's own position, not the ID's. GroupRows later takes from it the line it names when
    // an ID comes twice.
    row_.nameAt = group.at;
    std::optional<std::string> text, spare;
    const NamelistItem* textItem = nullptr;
    const NamelistItem* spareItem = nullptr;
    // The heats of combustion and the reaction items are only collected in the loop, because
    // whether they can be taken depends on all of them together, in whatever order the group gives
    // them.
    std::vector<const NamelistItem*> heats;
    Reaction reaction;
    for (const NamelistItem& item : group.items) {
      const std::string& object = item.object;
      if (object == model_.id.name) {
        if (std::optional<std::string> id = textOf(item, "name")) {
          id_ = *id;
          idItem_ = &item;
        }
      } else if (object == model_.text.name) {
        if (std::optional<std::string> t = textOf(item, "comment")) text = *t, textItem = &item;
      } else if (!model_.spare.empty() && object == model_.spare) {
        if (std::optional<std::string> t = textOf(item, "comment")) spare = *t, spareItem = &item;
      } else if (const NumberParameter* p = numberParameter(object)) {
        // A parameter given twice in one group is stored twice, so the later value stands.
        number(item, p->item, p->shift);
      } else if (!model_.heatOfCombustion.empty() && object == model_.heatOfCombustion) {
        heats.push_back(&item);
      } else if (model_.reaction && object == ReactionCount) {
        reaction.counts.push_back(&item);
      } else if (model_.reaction && object == ReferenceTemperature) {
        reaction.temperatures.push_back(&item);
      } else if (model_.reaction && object == HeatOfReaction) {
        reaction.heats.push_back(&item);
      } else if (const RampParameter* ramp = rampParameter(object)) {
        note(item, item.written + " not taken: the bank holds one value", ramp->item);
      } else {
        // CFAST's THICKNESS ends here too, since numberParameter passes over it.
        noPlace(item);
      }
    }
    heatOfCombustion(heats);
    oneStepReaction(reaction);
    // CFAST's MATERIAL is 'NULL' when not given; its FYI stands in then.
    if (text && !model_.spare.empty() && WithoutPadding(*text) == "NULL") text.reset();
    // `textItem` moves along with the text, so that a note about cutting names the parameter the
    // comment really came from.
    if (spare && !text) text = spare, textItem = spareItem;
    if (text && textItem) comment(*text, *textItem);
    // Told only when the group has no other error: an ID of the wrong kind has already been
    // reported and also leaves `idItem_` unset. The test also guarantees that a true result means
    // `idItem_` is set.
    if (!idItem_ && errors_ == 0) error(group.at, "the MATL group has no ID");
    return errors_ == 0;
  }

  const std::string& id() const { return id_; }
  // Call only after read() has returned true; before that the pointer may be null. The item
  // belongs to the group passed to read().
  const NamelistItem& idItem() const { return *idItem_; }

 private:
  // The items of FDS's reaction parameters in the group.
  struct Reaction {
    std::vector<const NamelistItem*> counts, temperatures, heats;
  };

  // Each error must go through here: `errors_` is what makes read() return false, and a finding
  // added directly would let the group pass.
  void error(TextPosition at, std::string what) {
    row_.findings.push_back({Severity::Error, file_, at, std::move(what)});
    ++errors_;
  }
  // A note leaves the group valid. It stays with the row, so it is lost when the group turns out
  // to have an error.
  void note(const NamelistItem& item, std::string what, int staysItem = 0) {
    row_.notes.push_back({item.at, std::move(what), staysItem});
  }
  void noPlace(const NamelistItem& item) {
    note(item, item.written + " not taken: the bank has no place for it");
  }

  const NumberParameter* numberParameter(std::string_view object) const {
    // Item 0 is the thickness, which has no cell in the bank; returning it would make number()
    // write to cell 0.
    for (const NumberParameter& p : model_.numbers)
      if (p.name == object && p.item != ThicknessItem) return &p;
    return nullptr;
  }
  const RampParameter* rampParameter(std::string_view object) const {
    for (const RampParameter& r : model_.ramps)
      if (r.name == object) return &r;
    return nullptr;
  }

  // The one value of a parameter that holds one: nothing when it is null
  // (not given), or when it is wrong (an error told).
  const NamelistValue* single(const NamelistItem& item, NamelistValue::Kind kind,
                              std::string_view expected) {
    // Even a subscript of (1) is refused here, unlike for the heats and the reaction, which are
    // arrays and have their own checks.
    if (!item.subscripts.empty()) {
      error(item.at, item.object + " takes no subscript");
      return nullptr;
    }
    long count = ValueCount(item);
    if (count > 1) {
      error(item.at, item.object + " takes one value, not " + std::to_string(count));
      return nullptr;
    }
    // Comes after the count, so one null means "not given" without a word, while two nulls are
    // already an error.
    if (item.values.empty() || item.values.front().kind == NamelistValue::Kind::Null)
      return nullptr;
    const NamelistValue& value = item.values.front();
    if (value.kind != kind) {
      error(value.at, std::string(expected) + " is expected for " + item.object + ", not " +
                          KindWords(value));
      return nullptr;
    }
    return &value;
  }

  // The string of an ID (`what` "name") or of a comment's parameter (`what`
  // "comment"). A control byte, which would reach the terminal of whoever
  // views the bank, is an error at the string, as a string may go on over
  // several lines.
  std::optional<std::string> textOf(const NamelistItem& item, std::string_view what) {
    const NamelistValue* value =
        single(item, NamelistValue::Kind::Text, "a string in apostrophes or quotation marks");
    if (!value) return std::nullopt;
    // Tested before the general control bytes, so that these get the message that says why the
    // bank cannot hold them.
    if (HoldsRecordEnd(value->text)) {
      error(value->at, item.object + " holds a line end or a Ctrl-Z, which PELNAM cannot hold");
      return std::nullopt;
    }
    if (size_t at = FirstControlByte(value->text); at != std::string::npos) {
      error(value->at, "a control byte (" +
                           ByteEscape(static_cast<unsigned char>(value->text[at])) + ") in the " +
                           std::string(what));
      return std::nullopt;
    }
    return value->text;
  }

  // The value as the bank holds it: the decimal point moved `shift` places.
  std::optional<double> valueOf(const NamelistItem& item, const NamelistValue& value, int shift) {
    // Adding `shift` to the exponent before the conversion means the number is rounded once. A
    // SPECIFIC_HEAT of 0.84 with shift 3 is converted as 0.84E3 and gives 840; converting first
    // and multiplying by 1000 would round twice.
    double result = 0;
    IoFailure failure = DecimalToDouble(value.negative, value.digits, value.pointAt,
                                        value.exponent + shift, result);
    if (failure == IoFailure::ArithmeticOverflow) {
      error(value.at, item.written + " is too large for a double");
      return std::nullopt;
    }
    // Overflow is dealt with above, so what is left is reported as a value too small to be told
    // from zero.
    if (failure != IoFailure::None) {
      error(value.at, item.written + " is not zero but too small for a double");
      return std::nullopt;
    }
    // Only a note: the negative value is still returned and stored.
    if (result < 0)
      note(item, item.written + " is negative: peltori refuses negative values at its prompts");
    return result;
  }

  void number(const NamelistItem& item, int bankItem, int shift) {
    const NamelistValue* value = single(item, NamelistValue::Kind::Number, "a number");
    if (!value) return;
    std::optional<double> stored = valueOf(item, *value, shift);
    if (!stored) return;
    // Item 4 is the emissivity. The 0 is stored all the same and marked as given below.
    if (bankItem == 4 && *stored == 0)
      note(item, item.written + " is stored as 0, which the bank reads as not given");
    // The cells are indexed by the bank's item number itself. `hasItem` is what tells a value
    // given as 0 from one not given, and `valueCells` keeps the place in the file; the three must
    // be set together.
    row_.cells.values[bankItem] = *stored;
    row_.hasItem[bankItem] = true;
    row_.valueCells[bankItem] = item.at;
  }

  // Whether every value `item` gives is a number (or null); the first that
  // is not is an error.
  bool numbersOnly(const NamelistItem& item) {
    // Stops at the first wrong value, so an item yields at most one such error.
    for (const NamelistValue& v : item.values)
      if (v.kind != NamelistValue::Kind::Number && v.kind != NamelistValue::Kind::Null) {
        error(v.at, "a number is expected for " + item.object + ", not " + KindWords(v));
        return false;
      }
    return true;
  }

  // QF when the group gives HEAT_OF_COMBUSTION one value, in its first
  // element; each item is named otherwise.
  void heatOfCombustion(const std::vector<const NamelistItem*>& items) {
    long count = 0;
    for (const NamelistItem* item : items) {
      count += ValueCount(*item);
      if (!numbersOnly(*item)) return;
    }
    // True for one item with no subscript or with every subscript exactly 1; all_of holds for an
    // empty list. HEAT_OF_COMBUSTION=25000 and HEAT_OF_COMBUSTION(1)=25000 both store 25000000
    // J/kg, while HEAT_OF_COMBUSTION(2)=25000 is only named in a note.
    bool first =
        items.size() == 1 &&
        std::all_of(items[0]->subscripts.begin(), items[0]->subscripts.end(),
                    [](const NamelistSubscript& s) { return s.first == 1 && s.last == 1; });
    if (count == 1 && first && items[0]->values[0].kind == NamelistValue::Kind::Number) {
      std::optional<double> stored = valueOf(*items[0], items[0]->values[0], HeatOfCombustionShift);
      if (!stored) return;
      row_.cells.values[HeatOfCombustionItem] = *stored;
      row_.hasItem[HeatOfCombustionItem] = true;
      row_.valueCells[HeatOfCombustionItem] = items[0]->at;
      return;
    }
    // Also reached with a single null, which is then named and not stored. With no items the loop
    // does nothing.
    for (const NamelistItem* item : items) noPlace(*item);
  }

  // Whether `items` give the first element of a one-dimensional array one
  // value, or nothing (none given); a value that is not a number is an error.
  bool firstElementOnly(const std::vector<const NamelistItem*>& items, bool& kindError) {
    // Summed over all the items, so two items that each give one value fail just as one item with
    // two values does.
    long count = 0;
    for (const NamelistItem* item : items) {
      count += ValueCount(*item);
      if (!numbersOnly(*item)) {
        kindError = true;
        return false;
      }
      if (item->subscripts.size() > 1 ||
          (item->subscripts.size() == 1 &&
           (item->subscripts[0].first != 1 || item->subscripts[0].last != 1)))
        return false;
    }
    return count <= 1;
  }

  // FDS's one-step reaction: with N_REACTIONS=1, or N_REACTIONS absent and
  // each parameter given once, REFERENCE_TEMPERATURE (degrees C) is ZKOPY
  // and HEAT_OF_REACTION (kJ/kg) QVAP; otherwise each item is named.
  void oneStepReaction(const Reaction& r) {
    // Set by firstElementOnly to tell a value of the wrong kind, already reported, from a mere
    // shape the bank cannot take, which is only noted.
    bool kindError = false;
    bool one = r.counts.empty();
    if (r.counts.size() == 1 && ValueCount(*r.counts[0]) == 1 && r.counts[0]->subscripts.empty()) {
      const NamelistValue& v = r.counts[0]->values.front();
      double count = 0;
      // Compared as a number, so 1.0 or 1E0 serves as well as 1.
      one =
          v.kind == NamelistValue::Kind::Number &&
          DecimalToDouble(v.negative, v.digits, v.pointAt, v.exponent, count) == IoFailure::None &&
          count == 1;
    }
    // Both lists are checked before either result is used, so that a wrong kind in each of them is
    // reported in one run.
    bool temperature = firstElementOnly(r.temperatures, kindError);
    bool heat = firstElementOnly(r.heats, kindError);
    if (kindError) return;
    bool taken = false;
    if (one && temperature && heat) {
      // `|=` does not short-circuit, so each item is stored even after an earlier one was taken.
      // One of the two parameters is enough; the other may be absent or null.
      for (const NamelistItem* item : r.temperatures) taken |= reactionValue(*item, true);
      for (const NamelistItem* item : r.heats) taken |= reactionValue(*item, false);
    }
    // Once a value is taken, N_REACTIONS has served its purpose and is not named. When nothing was
    // taken, as with two reactions or N_REACTIONS alone, the items are named below.
    if (taken) return;
    for (const std::vector<const NamelistItem*>* items : {&r.counts, &r.temperatures, &r.heats})
      for (const NamelistItem* item : *items) noPlace(*item);
  }

  // REFERENCE_TEMPERATURE (`temperature`) or HEAT_OF_REACTION into the
  // bank; false when the item gives no value (null).
  bool reactionValue(const NamelistItem& item, bool temperature) {
    if (item.values.empty() || item.values.front().kind != NamelistValue::Kind::Number)
      return false;
    // A copy, because the temperature is rewritten in kelvin while the group's item stays as read.
    NamelistValue value = item.values.front();
    int bankItem = temperature ? PyrolysisTemperatureItem : HeatOfReactionItem;
    int shift = temperature ? 0 : 3;
    // The offset is added to the decimal digits before valueOf makes a double: 350 degrees C
    // becomes 623.15 K.
    if (temperature) {
      WrittenNumber kelvin =
          KelvinOfCelsius({value.negative, value.digits, value.pointAt, value.exponent});
      value.negative = kelvin.negative;
      value.digits = kelvin.digits;
      value.pointAt = kelvin.pointAt;
      value.exponent = kelvin.exponent;
    }
    std::optional<double> stored = valueOf(item, value, shift);
    if (!stored) return true;  // the error is told
    // For a temperature this is the kelvin value, so it is -273.15 in the file that triggers the
    // note, while a written 0 is stored as 273.15.
    if (*stored == 0)
      note(item, item.written + " is stored as 0, which the bank reads as not given");
    row_.cells.values[bankItem] = *stored;
    row_.hasItem[bankItem] = true;
    row_.valueCells[bankItem] = item.at;
    return true;
  }

  // The width is counted in bytes, and resize drops the end of a longer text.
  void comment(std::string text, const NamelistItem& item) {
    if (text.size() > static_cast<size_t>(CommentWidth)) {
      note(item, "its " + item.object + " is cut to the " + std::to_string(CommentWidth) +
                     " characters of a comment");
      text.resize(CommentWidth);
    }
    row_.cells.comment.assign(text);
    row_.hasComment = true;
  }

  const ModelTable& model_;
  const std::string& file_;
  ImportRow& row_;
  std::string id_;
  // Points into the items of the group given to read(); it dangles once that group is overwritten.
  const NamelistItem* idItem_ = nullptr;
  int errors_ = 0;
};

// The rows of the file's groups: one per ID, the later group taken; a name
// of 23 characters at most for each, distinct within the file. Only what a
// bank can hold is kept.
class GroupRows {
 public:
  GroupRows(ImportTable& table, const std::string& file) : table_(table), file_(file) {}

  // Takes over a row whose group had no error. Repeats are found by the full ID without padding,
  // before any cut, so two long IDs that differ only past the name's width stay two materials with
  // two names. The comparison is exact, so IDs that differ in case are different.
  void take(ImportRow row, const std::string& fullId, const NamelistItem& idItem) {
    std::string id(WithoutPadding(fullId));
    auto earlier = byId_.find(id);
    if (earlier != byId_.end()) {
      ImportRow* kept = place(earlier->second.index);
      // Put in front, so that what happened to the ID is told before the notes on the group's
      // values.
      row.notes.insert(
          row.notes.begin(),
          {idItem.at, "the ID " + Apostrophed(id) + " is given on line " +
                          std::to_string(earlier->second.line) + " too: the later group is taken"});
      // Moved on to this group's line, so that a third group with the same ID refers to the
      // second, the one then in force.
      earlier->second.line = row.nameAt.line;
      if (kept) {
        // The name given at first stays, since it may carry a " N" and is the one registered in
        // `names_`. The rest of the row is replaced whole: a value that only the earlier group
        // gave is gone, and the row keeps its place in the order.
        row.cells.name = kept->cells.name;
        *kept = std::move(row);
      }
      return;
    }
    // Padding is removed again because the cut may fall just after a blank.
    std::string name(WithoutPadding(id.substr(0, std::min<size_t>(id.size(), NameWidth))));
    if (names_.count(name)) {
      // The ID is cut to leave room for the suffix: with a width of 23, " 2" leaves 21 characters
      // and " 10" leaves 20. Short IDs can come here too, when an earlier suffixed name equals
      // them: "X 2" would then become "X 2 2". Each N gives a new candidate, so the loop ends.
      for (int n = 2;; ++n) {
        std::string suffix = " ";  // appended: GCC 12 bug 105329, a false -Wrestrict
        suffix += std::to_string(n);
        std::string candidate = id.substr(0, NameWidth - suffix.size()) + suffix;
        if (names_.count(candidate)) continue;
        name = candidate;
        break;
      }
      row.notes.insert(
          row.notes.begin(),
          {idItem.at, "the ID " + Apostrophed(id) + " is written as " + Quoted(name) +
                          ": the name cut to " + std::to_string(NameWidth) + " is taken"});
    } else if (id.size() > static_cast<size_t>(NameWidth)) {
      row.notes.insert(row.notes.begin(),
                       {idItem.at, "the ID " + Apostrophed(id) + " is cut to " +
                                       std::to_string(NameWidth) + " characters"});
    }
    // Tested on the name as it would be stored. The return comes before anything is registered, so
    // a refused row leaves no trace in the maps.
    if (name.find_first_not_of(' ') == std::string::npos) {
      table_.findings.push_back({Severity::Error, file_, idItem.at,
                                 "the ID is blank, which PELNAM reads as the end of the bank"});
      return;
    }
    row.cells.name.assign(name);
    // Read now, because the row is moved away below.
    const long line = row.nameAt.line;
    long index = -1;
    // The table keeps at most BankCapacity rows, and the first row beyond them goes to
    // `pastAnyBank`. Its index, BankCapacity, equals the size of the full list, which is how
    // place() knows to look there.
    if (table_.rows.size() < static_cast<size_t>(BankCapacity)) {
      index = static_cast<long>(table_.rows.size());
      table_.rows.push_back(std::move(row));
    } else if (!table_.pastAnyBank) {
      index = BankCapacity;
      table_.pastAnyBank = std::move(row);
    } else {
      return;  // the import fails at the one past any bank
    }
    // Registered only once the row has been stored, so every index in the maps leads to a row that
    // exists.
    names_.emplace(name, index);
    byId_.emplace(id, Earlier{index, line});
  }

 private:
  struct Earlier {
    long index;  // among the rows; BankCapacity: the one past any bank
    long line;   // of the group taken
  };

  // The pointer holds only until the next row is added, as push_back may move the rows.
  ImportRow* place(long index) {
    if (index < static_cast<long>(table_.rows.size())) return &table_.rows[index];
    return table_.pastAnyBank ? &*table_.pastAnyBank : nullptr;
  }

  ImportTable& table_;
  const std::string& file_;
  std::unordered_map<std::string, Earlier> byId_;
  // Keyed by the name as stored, suffix included, whereas `byId_` is keyed by the uncut ID.
  std::unordered_map<std::string, long> names_;
};

}  // namespace

ImportTable ReadNamelistTable(NamelistReader& reader, FireModel model, const std::string& file) {
  ImportTable table;
  const ModelTable& models = TableOf(model);
  GroupRows rows(table, file);
  // Moves the reader's own notices into the table as warnings. The list is cleared each time, or
  // the next call would add the same notices again.
  auto notices = [&] {
    for (NamelistNotice& n : reader.notices())
      table.findings.push_back({Severity::Warning, file, n.at, std::move(n.what)});
    reader.notices().clear();
  };
  long errors = 0;
  NamelistGroup group;
  NamelistReader::Next next;
  while ((next = reader.next(group)) == NamelistReader::Next::Group) {
    notices();
    // Tested only when a further group has arrived, so a file whose last group reaches the limit
    // ends without this message. One group can carry the count past the limit, as its errors are
    // added together.
    if (errors >= MaxImportErrors) {
      table.findings.push_back({Severity::Error, file, group.at,
                                "after " + std::to_string(MaxImportErrors) +
                                    " errors the rest of the file is not read"});
      return table;
    }
    // Counts groups read, including those dropped for an error.
    ++table.rowCount;
    ImportRow row;
    GroupReader groupReader(models, file, row);
    if (!groupReader.read(group)) {
      // Only the errors are moved out; the row, with its values and notes, is dropped, and reading
      // goes on with the next group.
      for (Finding& f : row.findings)
        if (f.severity == Severity::Error) ++errors, table.findings.push_back(std::move(f));
      continue;
    }
    rows.take(std::move(row), groupReader.id(), groupReader.idItem());
  }
  // The call that ended the loop may have left notices of its own.
  notices();
  // The rows read before the malformed place stay in the table beside this error.
  if (next == NamelistReader::Next::Malformed)
    table.findings.push_back({Severity::Error, file, reader.error().at, reader.error().what});
  return table;
}

}  // namespace peltori::pelbank
