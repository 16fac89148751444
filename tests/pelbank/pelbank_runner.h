// Running the real build/pelbank (and build/peltori, for comparing the two)
// in a directory, with arguments, standard input and extra environment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"

namespace peltori::testing {

RunResult RunBinaryWithArguments(const std::string& binary,
                                 const std::vector<std::string>& arguments,
                                 const std::string& directory, std::string_view input = {},
                                 const std::vector<std::string>& environment = {});

inline RunResult RunPelbank(const std::vector<std::string>& arguments, const std::string& directory,
                            std::string_view input = {},
                            const std::vector<std::string>& environment = {}) {
  return RunBinaryWithArguments(PELBANK_BINARY, arguments, directory, input, environment);
}

// The bytes of a file; the test fails when it cannot be read.
std::string FileBytes(const std::string& path);

}  // namespace peltori::testing
