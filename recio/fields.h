// Fields: one field of a record, written or read. Pure functions, no I/O.
//
// Output writers append exactly `width` characters to a record. Input
// readers take the columns of one field (the caller pads a short line with
// blanks) and store into one item.
//
//   A w    character field: right-aligned when the item is shorter, cut to its
//          first w characters when it is longer.
//   I w    integer, right-aligned, '-' when negative; w asterisks when it
//          does not fit.
//   E w.d  exponent form .DDDDDE+XX, rounded half away from zero on the
//          exact binary value; a three-digit exponent drops the letter
//          (.10000+151); w asterisks when it does not fit (any negative
//          value in E10.5).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "recio/io_status.h"

namespace peltori {

void WriteCharField(std::string& record, int width, std::string_view item);
void WriteIntegerField(std::string& record, int width, std::int32_t value);
void WriteExponentField(std::string& record, int width, int digits, double value);

// A run of `count` characters copied from `from`, or blanks, at `at`; the
// end of the run. A run of up to 32 is a few overlapping stores, not a call:
// the fields and their blanks are mostly that short.
inline char* PutChars(char* at, const char* from, size_t count) {
  auto pair = [&](auto word) {
    constexpr size_t Size = sizeof word;
    std::memcpy(&word, from, Size);
    std::memcpy(at, &word, Size);
    std::memcpy(&word, from + count - Size, Size);
    std::memcpy(at + count - Size, &word, Size);
  };
  struct Half {
    std::uint64_t low, high;
  };
  if (count > 32) {
    std::memcpy(at, from, count);
  } else if (count >= 16) {
    pair(Half{});
  } else if (count >= 8) {
    pair(std::uint64_t{});
  } else if (count >= 4) {
    pair(std::uint32_t{});
  } else if (count > 0) {
    at[0] = from[0];
    at[count / 2] = from[count / 2];
    at[count - 1] = from[count - 1];
  }
  return at + count;
}
inline char* PutBlanks(char* at, size_t count) {
  static constexpr char Blanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (count > sizeof Blanks) {
    std::memset(at, ' ', count);
    return at + count;
  }
  return PutChars(at, Blanks, count);
}

// The same fields laid out at `at`, which has room for their `width`
// characters; each returns the end of the field. The writers above append
// through these.
char* PutCharField(char* at, int width, std::string_view item);
char* PutIntegerField(char* at, int width, std::int32_t value);
char* PutExponentField(char* at, int width, int digits, double value);

// What an input field did: its failure kind (None on success) and how many
// of its columns it took (fewer than its width when a comma ended it).
struct FieldRead {
  IoFailure failure = IoFailure::None;
  int taken = 0;
};

// A w: the columns go to the first characters of the item, the rest of the
// item becomes blanks; a field wider than the item keeps its last columns.
void ReadCharField(std::string_view columns, std::span<char> item);

// I w grammar, blanks anywhere ignored:
//   field := [ '+' | '-' ] digit* [ ',' <rest not taken> ]
// All blanks give 0. A sign with no digit, a sign after a digit, a second
// sign, a point, a letter or a tab is an invalid character.
FieldRead ReadIntegerField(std::string_view columns, std::int32_t& value);

// E w.d grammar, blanks anywhere ignored:
//   field    := [ sign ] mantissa [ exponent ]
//   mantissa := digit+ [ '.' digit* ] | '.' digit+
//   exponent := ( 'E' | 'e' | 'D' | 'd' ) [ sign ] digit+ | sign digit+
// Without a point the last d digits are the fraction (1234567 in E10.5 is
// 12.34567). All blanks give 0. The value is the nearest double; a value
// beyond the range of a double is an arithmetic overflow, one not zero but
// below the smallest normal double an arithmetic underflow. Any other
// character, a comma included, is an invalid character: the field always
// takes all its columns.
FieldRead ReadExponentField(std::string_view columns, int digits, double& value);

// The two ways ReadExponentField reads, which give the same value and
// failure for every field. ReadWrittenExponentField takes only the forms
// the E writer lays out for a value of everyday size: blanks, an optional
// '-', an optional '0', '.', 1 to 15 digits, 'E', a sign and two digits,
// and nothing after them; true with `value` set for such a field whose
// value is m * 10^p with |p| <= 22, false for any other field, `value` left
// as it was. ReadAnyExponentField reads by the grammar above.
bool ReadWrittenExponentField(std::string_view columns, double& value);
FieldRead ReadAnyExponentField(std::string_view columns, int digits, double& value);

// Decimal to double as the readers convert it: `digits` are the mantissa
// digits with the point placed after the first `pointAt` of them, times ten
// to the power `exponent`. Returns None, ArithmeticOverflow or
// ArithmeticUnderflow. Shared by the E field and the free-form reader.
IoFailure DecimalToDouble(bool negative, std::string_view digits, long pointAt, long exponent,
                          double& value);

// The same decimal cut toward zero to a 32-bit integer; ArithmeticOverflow
// when the cut value lies outside -2147483648 to 2147483647.
IoFailure DecimalToInteger(bool negative, std::string_view digits, long pointAt, long exponent,
                           std::int32_t& value);

}  // namespace peltori
