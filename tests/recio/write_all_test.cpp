// WriteAll: a text larger than a pipe holds arrives whole, in order, though
// the system takes it in parts; a descriptor that refuses it is told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "recio/write_all.h"

namespace peltori {
namespace {

TEST(WriteAll, WritesEveryByteThroughAPipeThatTakesItInParts) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string text;
  for (int i = 0; text.size() < 1000000; ++i) text += std::to_string(i) + ",";
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<size_t>(n));
  });
  EXPECT_TRUE(WriteAll(fds[1], text));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(received, text);
}

TEST(WriteAll, TellsARefusedWrite) {
  int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(WriteAll(fd, "text"));
  ::close(fd);
  EXPECT_TRUE(WriteAll(-1, ""));  // nothing to write asks nothing of the system
}

}  // namespace
}  // namespace peltori
