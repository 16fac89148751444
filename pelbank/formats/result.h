// The one result of pelbank's checks: the value a check gives, or the
// problem that stops it, with where the problem is.
//
//   Checked<T>  holds a T (ok()) or a Problem (problem()), never both;
//   Checked<>   holds nothing or a Problem.
//
// A Problem's `what` is the check's own words, as its caller writes them;
// its position names the file, line and column the problem is at, as far
// as the check knows them (an empty file: the command line, or no file).
//
// TextPosition is the one type of a line and a column in a text: every
// place a reader gives (a CSV field, a namelist value, a finding's place)
// is one, and SourcePosition is one with its file's name.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace peltori::pelbank {

// A line and a column in a text, both from 1, the column in bytes; a line
// of 0 where a message names the file as a whole.
struct TextPosition {
  long line = 1;
  long column = 1;
};

// A place in a file as messages name it.
struct SourcePosition {
  std::string file;       // as the user names it: "PELNAM", "bank/PELDAT", "table.csv"
  TextPosition at{0, 0};  // 0, 0: the file as a whole, or no place known
};

struct Problem {
  std::string what;
  SourcePosition where;
};

template <typename T = void>
class Checked {
 public:
  Checked(T value)
      : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a value converts
  Checked(Problem problem) : state_(std::in_place_index<1>, std::move(problem)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  // Only when not ok().
  const Problem& problem() const { return std::get<1>(state_); }

 private:
  std::variant<T, Problem> state_;
};

template <>
class Checked<void> {
 public:
  Checked() = default;
  Checked(Problem problem) : problem_(std::move(problem)) {}  // NOLINT: a problem converts

  bool ok() const { return !problem_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only when not ok().
  const Problem& problem() const { return *problem_; }

 private:
  std::optional<Problem> problem_;
};

}  // namespace peltori::pelbank
