// File paths: a name in a directory, a path's parts, and where a path leads
// through symbolic links (to a file, to no file yet, through a relative
// link, or nowhere it can be followed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "recio/file_paths.h"
#include "support/temp_dir.h"

namespace peltori {
namespace {

TEST(FilePaths, ANameInADirectoryAndAPathsParts) {
  struct Case {
    const char* directory;
    const char* fileName;
    const char* path;
  };
  for (const Case& c :
       {Case{"", "PELNAM", "PELNAM"}, Case{"bank", "PELNAM", "bank/PELNAM"},
        Case{"bank/", "PELNAM", "bank/PELNAM"}, Case{"/", "PELNAM", "/PELNAM"},
        Case{"bank", "/tmp/PELNAM", "/tmp/PELNAM"}, Case{"bank", "sub/PELNAM", "bank/sub/PELNAM"}})
    EXPECT_EQ(PathInDirectory(c.directory, c.fileName), c.path) << c.directory << " " << c.fileName;

  struct Parts {
    const char* path;
    const char* directory;
    const char* baseName;
  };
  for (const Parts& p : {Parts{"PELNAM", ".", "PELNAM"}, Parts{"bank/PELNAM", "bank", "PELNAM"},
                         Parts{"/PELNAM", "/", "PELNAM"}, Parts{"/a/b/PELNAM", "/a/b", "PELNAM"},
                         Parts{"bank/", "bank", ""}}) {
    EXPECT_EQ(DirectoryOf(p.path), p.directory) << p.path;
    EXPECT_EQ(BaseNameOf(p.path), p.baseName) << p.path;
  }
}

TEST(FilePaths, AResolvedPathIsTheFileALinkLeadsToOrWouldCreate) {
  testing::TempDir dir;
  char real[4096];
  ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
  const std::string root = real;
  dir.write("PELNAM", "");
  ASSERT_EQ(::symlink("PELNAM", dir.pathOf("to-file").c_str()), 0);
  ASSERT_EQ(::symlink("NEW", dir.pathOf("to-nothing").c_str()), 0);
  ASSERT_EQ(::symlink("to-nothing", dir.pathOf("to-link").c_str()), 0);
  ASSERT_EQ(::symlink("loop", dir.pathOf("loop").c_str()), 0);

  struct Case {
    const char* name;
    std::string resolved;
  };
  for (const Case& c : {Case{"PELNAM", root + "/PELNAM"}, Case{"to-file", root + "/PELNAM"},
                        Case{"missing", root + "/missing"}, Case{"to-nothing", root + "/NEW"},
                        Case{"to-link", root + "/NEW"},
                        Case{"no-directory/PELNAM", dir.pathOf("no-directory/PELNAM")},
                        Case{"loop", dir.pathOf("loop")}})
    EXPECT_EQ(ResolvedPath(dir.pathOf(c.name)), c.resolved) << c.name;
}

}  // namespace
}  // namespace peltori
