#include "dialogue/answers.h"

#include "dialogue/screens.h"
#include "recio/failure_report.h"

namespace peltori {

void RequireSuccess(Session& session, const IoStatus& status) {
  if (!status.ok()) FailureReport(session.units, status);
}

void StopAtEndOfInput(Session& session, const IoStatus& status) {
  if (status.endOfInput()) FailureReport(session.units, status);
}

void Show(Session& session, const RecordFormat& format, std::initializer_list<Item> items) {
  RequireSuccess(session, WriteRecords(session.units.consoleOut, format, items));
}

void Show(Session& session, const RecordFormat& format, std::span<const Item> items) {
  RequireSuccess(session, WriteRecords(session.units.consoleOut, format, items));
}

void ContinuePause(Session& session) {
  Show(session, screens::ContinuePause);
  YesNoAnswer(session);  // the line is read and nothing of it is tested
}

char YesNoAnswer(Session& session) {
  ReadTextLine(session, screens::AnswerLine, std::span<char>(&session.answer, 1));
  return session.answer;
}

void ReadTextLine(Session& session, const RecordFormat& field, std::span<char> into) {
  RequireSuccess(session, ReadRecords(session.units.consoleIn, field, {Destination(into)}));
}

}  // namespace peltori
