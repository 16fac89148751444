#include "pelbank/formats/columns.h"

#include <algorithm>

#include "bank/bank_files.h"
#include "bank/data_bank.h"
#include "bank/property_catalogue.h"
#include "pelbank/formats/messages.h"

namespace peltori::pelbank {

std::string ItemColumn(int item) {
  std::string_view key = WithoutPadding(PropertyCatalogue(item).key.view());
  return key.empty() ? "ITEM" + std::to_string(item) : std::string(key);
}

int ItemOfColumn(std::string_view column) {
  for (int item = 1; item <= ValuesPerMaterial; ++item)
    if (column == ItemColumn(item)) return item;
  return 0;
}

std::string ItemWords(int item) {
  std::string words = "item " + std::to_string(item);
  if (item >= 1 && item <= PropertiesInUse) words += " (" + ItemColumn(item) + ")";
  return words;
}

std::string CsvValueText(double value) {
  std::string text = ValueFieldText(value);
  // The exponent is the last four characters: E+05, or +151 without the E.
  size_t exponent = text.size() - 4;
  // One character inserted as a count and a character: inserting the
  // string "E" is taken by GCC 12 at -O3 for an overlapping copy.
  if (text[exponent] == '+' || text[exponent] == '-') text.insert(exponent, 1, 'E');
  return text;
}

std::string JsonValueText(double value) {
  std::string text = CsvValueText(value);
  size_t point = text.find('.');
  if (point != std::string::npos) text.insert(point, 1, '0');
  return text;
}

std::string DecimalCommaValueText(double value) {
  std::string text = JsonValueText(value);
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace peltori::pelbank
