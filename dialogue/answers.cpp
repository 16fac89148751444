#include "dialogue/answers.h"

#include <string>
#include <vector>

#include "dialogue/screens.h"
#include "recio/failure_report.h"
#include "recio/message_text.h"

namespace peltori {

void RequireSuccess(Session& session, const IoStatus& status) {
  if (!status.ok()) FailureReport(session.units, status, session.endRun);
}

void StopAtEndOfInput(Session& session, const IoStatus& status) {
  if (status.endOfInput()) FailureReport(session.units, status, session.endRun);
}

namespace {

// One answer line: its first character, a blank for an empty line.
char ReadAnswerLine(Session& session) {
  ReadTextLine(session, screens::AnswerLine, std::span<char>(&session.answer, 1));
  return session.answer;
}

// A text item whose control bytes nobody knows is looked at here.
bool AnyControlByte(std::span<const Item> items) {
  for (const Item& item : items) {
    if (item.kind != Item::Kind::Chars || item.controlBytes == ControlBytes::None) continue;
    if (item.controlBytes == ControlBytes::Some || HoldsControlByte(item.chars)) return true;
  }
  return false;
}

}  // namespace

void Show(Session& session, const RecordFormat& format, std::initializer_list<Item> items) {
  Show(session, format, std::span<const Item>(items.begin(), items.size()));
}

// A name or comment from a bank file may hold control bytes: each shows as
// '?', so that no bank can move the cursor, clear the screen or retitle the
// terminal. The bank keeps its bytes.
void Show(Session& session, const RecordFormat& format, std::span<const Item> items) {
  if (!AnyControlByte(items)) {
    RequireSuccess(session, WriteRecords(session.units.consoleOut, format, items));
    return;
  }
  std::vector<std::string> shown;
  shown.reserve(items.size());  // the items below point into it
  std::vector<Item> onScreen(items.begin(), items.end());
  for (Item& item : onScreen) {
    if (item.kind != Item::Kind::Chars) continue;
    std::string& text = shown.emplace_back(item.chars);
    for (char& c : text)
      if (IsControlByte(static_cast<unsigned char>(c))) c = '?';
    item.chars = text;
  }
  RequireSuccess(session, WriteRecords(session.units.consoleOut, format, onScreen));
}

void ContinuePause(Session& session) {
  Show(session, screens::ContinuePause);
  ReadAnswerLine(session);  // the line is read and nothing of it is tested
}

char YesNoAnswer(Session& session) { return ReadAnswerLine(session); }

char MenuChoice(Session& session) { return ReadAnswerLine(session); }

void ReadTextLine(Session& session, const RecordFormat& field, std::span<char> into) {
  RequireSuccess(session, ReadRecords(session.units.consoleIn, field, {Destination(into)}));
}

}  // namespace peltori
