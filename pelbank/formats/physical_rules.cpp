/*
 * Judges one material's values against a fixed table of limits and words a message for each break.
 * Every value first goes through StoredValue, so the limits are compared with what the bank file
 * would hold, not with the number in memory. RangeBreach walks the table for one item and stops at
 * the first rule that applies, so the order of the table decides which message is told.
 * RequiredBreaches looks for zeros instead, and PhysicalBreaches joins both results and sorts them
 * by item.
 */
#include "pelbank/formats/physical_rules.h"

#include <algorithm>

#include "bank/bank_files.h"
#include "pelbank/formats/columns.h"
#include "recio/fields.h"

namespace peltori::pelbank {

namespace {

using Bound = PhysicalRule::Bound;

// Each limit with the law or the handbook range behind it. The sources are
// the SFPE Handbook of Fire Protection Engineering (5th ed.), Drysdale's An
// Introduction to Fire Dynamics (3rd ed.) and the CRC Handbook of
// Chemistry and Physics.
// A rule with a `where` holds only while that other item of the material
// is above 0 and below its limit; it goes before the item's plain rule, and
// the first rule broken is the one told.
constexpr std::array<PhysicalRule, 14> Rules{{
    {Bound::Above, 4, 1, "1", "", "an emissivity cannot be",
     "Kirchhoff's law: no surface emits or absorbs more than a black body, whose emissivity is 1"},
    {Bound::Above, 7, 1, "1", "", "a fraction of the energy cannot be",
     "conservation of energy: a fire releases at most the whole heat of combustion"},
    {Bound::Above, 13, 1, "1", "", "more than the fuel's own mass",
     "conservation of mass: soot is made of the fuel's carbon alone"},
    {Bound::Above, 14, 1, "1", "", "more than the fuel's own mass",
     "conservation of mass: unburnt hydrocarbons are made of the fuel alone"},
    {Bound::Above, 3, 22600, "22600", "KG/M3", "denser than any element",
     "osmium, the densest element, 22590 kg/m3 (CRC Handbook)"},
    {Bound::Below, 3, 1, "1", "KG/M3", "looks like g/cm3",
     "no solid is lighter than the lightest silica aerogels, about 1 to 2 kg/m3, near the bound; "
     "building materials lie between 10 (light foams) and 8000 (steel) (SFPE Handbook, CRC "
     "Handbook)"},
    {Bound::Below, 2, 50, "50", "J/(KG K)", "looks like kJ/(kg K)",
     "no solid at room temperature holds less than about 110 J/(kg K) (thorium, bismuth, lead; "
     "CRC Handbook); building materials lie between 400 and 2500 (SFPE Handbook)"},
    {Bound::Above, 2, 10000, "10000", "J/(KG K)",
     "looks like J/(kg K) given where kJ/(kg K) belongs",
     "no solid or liquid holds more than water's 4186 J/(kg K); above 10000 lie only gases, "
     "hydrogen 14300 J/(kg K), while helium holds 5193 (CRC Handbook)"},
    {Bound::Below, 8, 100000, "100000", "J/KG", "looks like kJ/kg or MJ/kg",
     "heats of combustion of fuels lie between 10 and 50 MJ/kg (SFPE Handbook, Drysdale)"},
    {Bound::Below, 9, 100000, "100000", "J/KG", "looks like kJ/kg or MJ/kg",
     "heats of gasification lie between 0.3 MJ/kg (volatile liquids) and 10 MJ/kg "
     "(SFPE Handbook, Drysdale)"},
    {Bound::Below, 10, 400, "400", "K", "looks like degrees Celsius (or a liquid's boiling point)",
     "solids pyrolyse between about 500 and 800 K, while in degrees Celsius the same lie between "
     "about 200 and 500 (SFPE Handbook, Drysdale); under 400 K lie liquids' boiling points: "
     "acetone 329 K, ethanol 351 K, water 373 K (CRC Handbook)"},
    {Bound::Below, 17, 400, "400", "K", "looks like degrees Celsius (or a liquid's flash point)",
     "ignition temperatures of solids lie between 500 and 900 K, while in degrees Celsius they "
     "lie between about 200 and 500 (SFPE Handbook, Drysdale); under 400 K lie liquids' flash "
     "points: gasoline 230 K, acetone 253 K, ethanol 286 K, kerosene 311 K (CRC Handbook)"},
    {Bound::Above, 1, 10, "10", "W/(M K)",
     "looks like mW/(m K), unless it is a light metal or a carbon foam",
     "materials lighter than 1000 kg/m3 conduct little: insulation 0.02 to 0.2 W/(m K), woods "
     "and plastics under 0.5 (SFPE Handbook); only the light metals lithium (534 kg/m3, 85 W/(m "
     "K)), potassium (862, 102) and sodium (968, 142) and graphitic carbon foams pass 10 (CRC "
     "Handbook)",
     3, 1000, "1000"},
    {Bound::Above, 1, 500, "500", "W/(M K)", "above every solid but diamond, looks like mW/(m K)",
     "silver, the best conductor of the metals, 429 W/(m K); only diamond passes it (CRC "
     "Handbook)"},
}};

std::string KeyOf(int item) { return ItemColumn(item); }

}  // namespace

// The reference is to a constant with static lifetime, so a caller may keep it, and the views
// inside it, for as long as the program runs.
const std::array<PhysicalRule, 14>& PhysicalRules() { return Rules; }

double StoredValue(double value) {
  double stored = value;
  // The field the save writes reads back as the value the bank then holds.
  ReadExponentField(ValueFieldText(value), 0, stored);
  return stored;
}

std::optional<RuleBreach> RangeBreach(const MaterialRecord& material, int item) {
  double stored = StoredValue(material.values[item]);
  // Written as a negation so that a NaN would also leave here, as no comparison with a NaN holds.
  if (!(stored > 0)) return std::nullopt;  // 0 is "not given"; a negative value is told apart
  for (const PhysicalRule& rule : Rules) {
    if (rule.item != item) continue;
    // Both comparisons are strict: a value equal to its limit breaks nothing, so an emissivity of
    // exactly 1 passes.
    bool broken = rule.bound == Bound::Above ? stored > rule.limit : stored < rule.limit;
    if (!broken) continue;
    // Items count from 1, which leaves 0 free to mean a rule without a condition. When the
    // condition fails the loop goes on to the item's next rule: conductivity 600 with density 2700
    // skips the limit of 10 and is told of the limit of 500, while with density 534 the limit of
    // 10 is told.
    if (rule.whereItem != 0) {
      double other = StoredValue(material.values[rule.whereItem]);
      if (!(other > 0 && other < rule.whereBelow)) continue;
    }
    // The message shows the stored value, the one that was compared, so its number agrees with the
    // verdict even where the value in memory has more digits.
    std::string what = KeyOf(item) + " " + ValueFieldText(stored);
    if (!rule.unit.empty()) what.append(" ").append(rule.unit);
    what.append(rule.bound == Bound::Above ? " is above " : " is below ");
    what.append(rule.limitText);
    if (rule.whereItem != 0)
      what.append(" where ")
          .append(KeyOf(rule.whereItem))
          .append(" is below ")
          .append(rule.whereText);
    what.append(": ").append(rule.reason);
    return RuleBreach{item, std::move(what)};
  }
  return std::nullopt;
}

std::vector<RuleBreach> RequiredBreaches(const MaterialRecord& material) {
  // A material whose values are all stored as 0 counts as not filled in and gets no breach at all.
  // One nonzero value, even a negative one, is enough to make the required items count.
  bool anyValue = false;
  for (int item = 1; item <= ValuesPerMaterial; ++item)
    anyValue = anyValue || StoredValue(material.values[item]) != 0;
  std::vector<RuleBreach> breaches;
  if (!anyValue) return breaches;
  // Only a stored 0 counts as lacking. A material with just its density set gives two breaches,
  // for items 1 and 2.
  for (int item : RequiredItems)
    if (StoredValue(material.values[item]) == 0)
      breaches.push_back({item, KeyOf(item) + " is 0: " + std::string(RequiredReason)});
  return breaches;
}

std::vector<RuleBreach> PhysicalBreaches(const MaterialRecord& material) {
  std::vector<RuleBreach> breaches = RequiredBreaches(material);
  for (int item = 1; item <= ValuesPerMaterial; ++item)
    if (std::optional<RuleBreach> b = RangeBreach(material, item))
      breaches.push_back(std::move(*b));
  // The required breaches were put in first, so a zero density (item 3) stands before a
  // conductivity out of range (item 1) until this sort. No item can appear twice: a required
  // breach needs a stored 0, a range breach a value above 0, and RangeBreach tells one rule at
  // most.
  std::stable_sort(breaches.begin(), breaches.end(),
                   [](const RuleBreach& a, const RuleBreach& b) { return a.item < b.item; });
  return breaches;
}

}  // namespace peltori::pelbank
