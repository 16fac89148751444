// Answers: writing to the screen and reading whole answer lines.
//
// Every statement here either succeeds or ends the program through the
// failure report: a screen write, a pause, a yes/no answer, a name or a
// comment has no way to recover. (Number prompts handle their own failures.)
//
// A yes/no answer, like the menu's choice, is its line's first character,
// compared exactly with a capital letter: no folding of case, no skipping
// of blanks; an empty line gives a blank. YES matches Y, yes matches
// nothing. Every answer line read leaves its first character as the
// session's answer character.
#pragma once

#include <initializer_list>
#include <span>

#include "bank/data_bank.h"
#include "dialogue/session.h"
#include "recio/record_format.h"
#include "recio/unit.h"

namespace peltori {

// Writes the records of `format` with `items` to the screen; a control byte
// in a text item (a name, a comment) shows as '?'.
void Show(Session& session, const RecordFormat& format, std::initializer_list<Item> items = {});
void Show(Session& session, const RecordFormat& format, std::span<const Item> items);

// A name, a comment or a text of the catalogue as an item, with what it is
// known to hold of control bytes, so that Show need not look at its bytes.
template <size_t Width>
Item TextItem(const FixedText<Width>& text) {
  return Item(text.view(), text.holdsControlByte() ? ControlBytes::Some : ControlBytes::None);
}

// Ends the program through the failure report (and the session's RunEnd)
// when `status` is not success.
void RequireSuccess(Session& session, const IoStatus& status);

// Ends the program through the failure report when `status` is the end of
// input. A number prompt comes again after any other failed read, but every
// read after the end of input would meet it again: the prompt would repeat
// without end.
void StopAtEndOfInput(Session& session, const IoStatus& status);

// " Press "RETURN" <CR> to continue", then one line, whatever it holds.
void ContinuePause(Session& session);

// Reads one answer line into the answer character and returns it.
char YesNoAnswer(Session& session);

// Reads the menu's answer line into the answer character and returns it.
char MenuChoice(Session& session);

// Reads one line into a character field: its first columns, blank-filled.
void ReadTextLine(Session& session, const RecordFormat& field, std::span<char> into);
template <size_t Width>
void ReadTextLine(Session& session, const RecordFormat& field, FixedText<Width>& into) {
  std::array<char, Width> line;
  ReadTextLine(session, field, std::span<char>(line));
  into.assign(std::string_view(line.data(), Width));
}

}  // namespace peltori
