#include "recio/line_reader.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace peltori {

namespace {
constexpr int EndOfData = -1;
constexpr unsigned char CtrlZ = 26;
}  // namespace

LineReader::LineReader(int fd, size_t blockSize, BeforeWaiting beforeWaiting)
    : fd_(fd), beforeWaiting_(beforeWaiting), blockSize_(blockSize) {}

ssize_t LineReader::readBlock() {
  if (beforeWaiting_.call != nullptr && !beforeWaiting_.call(beforeWaiting_.context)) return -1;
  // The block is made at the first read: a reader that is never read
  // (the screen's own) holds no memory.
  if (block_ == nullptr) block_ = std::make_unique_for_overwrite<unsigned char[]>(blockSize_);
  ssize_t n;
  do {
    n = ::read(fd_, block_.get(), blockSize_);
  } while (n < 0 && errno == EINTR);
  return n;
}

int LineReader::nextByte() {
  if (exhausted_) return EndOfData;
  if (begin_ == end_) {
    ssize_t n = readBlock();
    if (n < 0) return ReadError;
    if (n == 0) {
      exhausted_ = true;
      return EndOfData;
    }
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    plainEnd_ = 0;
  }
  unsigned char byte = block_[begin_++];
  if (byte == CtrlZ) {
    exhausted_ = true;  // nothing after a Ctrl-Z is ever read as a record
    endedAtMark_ = true;
    return EndOfData;
  }
  return byte;
}

IoFailure LineReader::startRecord() {
  if (inRecord_) {
    IoFailure dropped = dropRest();
    if (dropped != IoFailure::None) return dropped;
  }
  int byte = nextByte();
  if (skipLineFeed_) {
    // Checked at the next read of a line, not at the CR, so that a CR typed
    // at a console does not wait for the next line to learn whether a LF
    // follows it.
    skipLineFeed_ = false;
    if (byte == '\n') byte = nextByte();
  }
  if (byte == ReadError) return IoFailure::ReadFailure;
  if (byte == EndOfData) return IoFailure::EndOfInput;
  --begin_;  // the byte came from the block: give it back to the record
  inRecord_ = true;
  return IoFailure::None;
}

int LineReader::next() {
  if (!inRecord_) return EndOfRecord;
  int byte = nextByte();
  switch (byte) {
    case ReadError: inRecord_ = false; return ReadError;
    case EndOfData: inRecord_ = false; return EndOfRecord;
    case '\r': skipLineFeed_ = true; [[fallthrough]];
    case '\n': inRecord_ = false; return EndOfRecord;
    default: return byte;
  }
}

size_t LineReader::plainRun(size_t limit) {
  if (exhausted_) return 0;
  if (plainEnd_ <= begin_) {
    // The first stop in the rest of the block, found once for all the runs
    // before it: each search looks only where the ones before it found none.
    const unsigned char* from = block_.get() + begin_;
    size_t run = end_ - begin_;
    for (unsigned char stop :
         {static_cast<unsigned char>('\n'), static_cast<unsigned char>('\r'), CtrlZ})
      if (const void* hit = std::memchr(from, stop, run))
        run = static_cast<size_t>(static_cast<const unsigned char*>(hit) - from);
    plainEnd_ = begin_ + run;
  }
  return std::min(plainEnd_ - begin_, limit);
}

IoFailure LineReader::pass(std::string* into, size_t count) {
  while (count > 0 && inRecord_) {
    size_t run = plainRun(count);
    if (run > 0) {
      if (into != nullptr) into->append(reinterpret_cast<const char*>(block_.get() + begin_), run);
      begin_ += run;
      count -= run;
      continue;
    }
    // An empty block, a line end, a Ctrl-Z or the end of the stream: one
    // character through next(), which knows them all.
    int c = next();
    if (c == ReadError) return IoFailure::ReadFailure;
    if (c == EndOfRecord) break;
    if (into != nullptr) into->push_back(static_cast<char>(c));
    --count;
  }
  return IoFailure::None;
}

IoFailure LineReader::take(std::string& into, size_t count) { return pass(&into, count); }

IoFailure LineReader::dropRest() { return pass(nullptr, SIZE_MAX); }

IoFailure LineReader::dataAfterMark(bool& found) {
  found = false;
  if (!endedAtMark_) return IoFailure::None;
  auto filler = [](unsigned char byte) {
    return byte == ' ' || byte == '\r' || byte == '\n' || byte == CtrlZ || byte == 0;
  };
  for (;;) {
    found =
        std::find_if_not(block_.get() + begin_, block_.get() + end_, filler) != block_.get() + end_;
    begin_ = end_;
    if (found) return IoFailure::None;
    ssize_t n = readBlock();
    if (n < 0) return IoFailure::ReadFailure;
    if (n == 0) return IoFailure::None;
    begin_ = 0;
    end_ = static_cast<size_t>(n);
    plainEnd_ = 0;
  }
}

IoFailure LineReader::stopReading(size_t& readAhead) {
  readAhead = 0;
  if (inRecord_) {
    IoFailure dropped = dropRest();
    if (dropped != IoFailure::None) return dropped;
  }
  if (skipLineFeed_) {
    skipLineFeed_ = false;
    int byte = nextByte();
    if (byte == ReadError) return IoFailure::ReadFailure;
    if (byte >= 0 && byte != '\n') --begin_;  // not the LF: it belongs to what follows
  }
  readAhead = end_ - begin_;
  begin_ = end_ = plainEnd_ = 0;
  return IoFailure::None;
}

}  // namespace peltori
