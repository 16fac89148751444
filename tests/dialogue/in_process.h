// A dialogue step run in the test's own process: a session whose console
// units are bound to a keyboard and a screen in memory, and a bank filled
// from a short list of materials. What the step leaves in the bank, the
// values and the shared material number is then read directly, including
// what no screen shows (values past those in use, the freed slot).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "bank/data_bank.h"
#include "dialogue/session.h"
#include "support/memory_console.h"

namespace peltori::testing {

// Typed lines, each ended as the Enter key ends it on the console.
inline std::string TypedLines(std::initializer_list<std::string_view> lines) {
  std::string typed;
  for (std::string_view line : lines) typed.append(line).append("\r\n");
  return typed;
}

// A material whose 40 values tell it apart: value i is `base` + i.
inline MaterialRecord Material(std::string_view name, std::string_view comment, double base) {
  MaterialRecord material;
  material.name.assign(name);
  material.comment.assign(comment);
  for (int item = 1; item <= ValuesPerMaterial; ++item) material.values[item] = base + item;
  return material;
}

struct InProcessDialogue {
  explicit InProcessDialogue(std::string_view typed,
                             std::initializer_list<MaterialRecord> bank = {})
      : console(session.units, typed) {
    for (const MaterialRecord& material : bank) session.bank.slot(++session.bank.count) = material;
  }

  Session session;
  Console console;
};

}  // namespace peltori::testing
