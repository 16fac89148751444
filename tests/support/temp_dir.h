// TempDir: a fresh directory for one test, removed with everything in it
// when the test ends. Bank files are written and read as exact bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peltori::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string pathOf(std::string_view name) const;

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;  // fails the test when missing
  bool exists(std::string_view name) const;
  // The names in the directory, sorted (no "." or "..", and no lock file
  // "<name>.lock", which the programs leave beside a bank for good).
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

// The bytes of a fixture file under tests/fixtures.
std::string Fixture(std::string_view name);

// The bytes of the file at `path`; the test fails when it cannot be read.
std::string FileBytes(const std::string& path);

}  // namespace peltori::testing
