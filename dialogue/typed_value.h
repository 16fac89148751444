// A property value typed at Add or in the correction loop enters the values
// only when it is not negative: the value file cannot hold a negative value.
// (A typed -0 is no exception: the reader gives it as plain zero.)
#pragma once

namespace peltori {

// Stores `typed` into `into` and returns true; for a negative value returns
// false and leaves `into` as it was.
inline bool StoreTypedValue(double& into, double typed) {
  if (typed < 0) return false;
  into = typed;
  return true;
}

}  // namespace peltori
