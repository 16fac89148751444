#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef PELTORI_FIXTURES
#error "PELTORI_FIXTURES names the fixture folder"
#endif

namespace peltori::testing {

namespace fs = std::filesystem;

namespace {

std::string readWhole(const std::string& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = static_cast<bool>(in);
  if (!found) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A test may take permissions away (a read-only file or folder); give them
// back to the owner so that everything can be removed.
void makeRemovable(const fs::path& root) {
  std::error_code ec;
  ::chmod(root.c_str(), 0700);
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
       end;
       it != end; it.increment(ec)) {
    if (ec) break;
    if (it->is_symlink(ec)) continue;
    if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
  }
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/peltori-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory from " << pattern << ": "
                  << std::strerror(errno);
    return;
  }
  path_ = buffer.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  makeRemovable(path_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::pathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

void TempDir::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << pathOf(name);
}

std::string TempDir::read(std::string_view name) const {
  bool found = false;
  std::string bytes = readWhole(pathOf(name), found);
  if (!found) ADD_FAILURE() << "cannot read " << pathOf(name);
  return bytes;
}

bool TempDir::exists(std::string_view name) const {
  struct stat st;
  return ::lstat(pathOf(name).c_str(), &st) == 0;
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> result;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(path_, ec)) {
    std::string name = entry.path().filename().string();
    // The lock file a run leaves beside the bank for good is no part of it.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) continue;
    result.push_back(name);
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::string Fixture(std::string_view name) {
  std::string path = std::string(PELTORI_FIXTURES) + "/" + std::string(name);
  bool found = false;
  std::string bytes = readWhole(path, found);
  if (!found) ADD_FAILURE() << "missing fixture " << path;
  return bytes;
}

std::string FileBytes(const std::string& path) {
  bool found = false;
  std::string bytes = readWhole(path, found);
  if (!found) ADD_FAILURE() << "cannot read " << path;
  return bytes;
}

}  // namespace peltori::testing
