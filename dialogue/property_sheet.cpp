#include "dialogue/property_sheet.h"

#include <cstdint>

#include "bank/property_catalogue.h"
#include "dialogue/answers.h"
#include "dialogue/screens.h"

namespace peltori {

namespace {

// The sheet pauses after every twentieth line.
constexpr int LinesPerPage = 20;

}  // namespace

void ShowSheetLine(Session& session, const PropertyValues& values, int item) {
  const PropertyEntry& entry = PropertyCatalogue(item);
  Show(session, screens::SheetLine,
       {static_cast<std::int32_t>(item), TextItem(entry.key), values[item],
        TextItem(entry.description)});
}

void ShowPropertySheet(Session& session, const PropertyValues& values) {
  for (int item = 1; item <= PropertiesInUse; ++item) {
    ShowSheetLine(session, values, item);
    if (item % LinesPerPage == 0) ContinuePause(session);
  }
}

}  // namespace peltori
