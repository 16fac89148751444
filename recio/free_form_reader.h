// FreeFormReader: numbers typed without regard to columns.
//
// One call reads values for a list of destinations (32-bit integers or
// doubles) from the console input unit and returns an IoStatus. It writes
// nothing to the screen. The rest of the line is dropped at the end of every
// call, so values beyond the last destination are not kept for the next.
//
// A destination may depend on a value read earlier in the same call: the
// destinations are asked for one at a time, just before each is filled, so
// the value after an item number can go into the item of that number.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>

#include "recio/io_status.h"
#include "recio/unit.h"

namespace peltori {

// Gives the destination of value `index` (0, 1, ...), once the values before
// it have been stored.
using DestinationFor = std::function<Destination(size_t index)>;

IoStatus FreeFormRead(Unit& unit, size_t count, const DestinationFor& destinationFor);
IoStatus FreeFormRead(Unit& unit, std::initializer_list<Destination> destinations);

}  // namespace peltori
