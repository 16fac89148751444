// E10.5 output: the exponent form of every value the bank and the screen show.
#include <gtest/gtest.h>

#include "recio/fields.h"

namespace peltori {
namespace {

struct ExponentCase {
  double value;
  const char* written;
};

TEST(ExponentFieldOutput, WritesFiveSignificantDigitsRoundedHalfAwayFromZero) {
  const ExponentCase cases[] = {
      {0.0, ".00000E+00"},       {1.0, ".10000E+01"},        {0.5, ".50000E+00"},
      {12345.678, ".12346E+05"}, {12344.5, ".12345E+05"},    {1.5e7, ".15000E+08"},
      {2.5e-3, ".25000E-02"},    {1e150, ".10000+151"},      {1e-120, ".10000-119"},
      {0.999996, ".10000E+01"},  {99999.5, ".10000E+06"},    {-0.0123, "**********"},
      {-2.5e-3, "**********"},   {-0.0, ".00000E+00"},       {1.7976931348623157e308, ".17977+309"},
      {2.2250738585072014e-308, ".22251-307"},
  };
  for (const auto& c : cases) {
    std::string record;
    writeExponentField(record, 10, 5, c.value);
    EXPECT_EQ(record, c.written) << "value " << c.value;
  }
}

}  // namespace
}  // namespace peltori
