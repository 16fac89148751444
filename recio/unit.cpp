#include "recio/unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "recio/file_paths.h"
#include "recio/unit_internals.h"
#include "recio/write_all.h"

namespace peltori {

namespace {

// The one piece of state the interrupt handler must reach: whether the
// screen's cursor stands on a line that the program has begun.
volatile std::sig_atomic_t cursorOnLine = 0;

// The screen's records that are held and not yet handed on, for the same
// handler: where they are, how many bytes, and the descriptor they go to.
// The handler runs on the program's own thread while it stands still, so it
// sees these at one instant, and only the compiler's order of the stores
// matters (a signal fence, no processor fence): each change keeps them a
// whole pair, the size 0 while the place changes.
std::atomic<const char*> heldScreen{nullptr};
std::atomic<size_t> heldScreenSize{0};
std::atomic<int> heldScreenFd{-1};
static_assert(std::atomic<const char*>::is_always_lock_free &&
                  std::atomic<size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler may only read atomics that take no lock");

constexpr auto Relaxed = std::memory_order_relaxed;

void PublishHeldScreen(int fd, std::string_view held) {
  heldScreenSize.store(0, Relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  heldScreen.store(held.data(), Relaxed);
  heldScreenFd.store(fd, Relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  heldScreenSize.store(held.size(), Relaxed);
}

// The held records of the buffer at `data` are handed on or given up.
void WithdrawHeldScreen(const char* data) {
  if (data == nullptr || heldScreen.load(Relaxed) != data) return;
  heldScreenSize.store(0, Relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  heldScreen.store(nullptr, Relaxed);
}

// Room beyond a block for the record that crosses its end: every record
// the program writes is shorter.
constexpr size_t FirstRecordRoom = 1024;

bool IsConsoleName(std::string_view name) {
  if (name.size() != 3) return false;
  const char* con = "CON";
  for (size_t i = 0; i < 3; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != con[i]) return false;
  }
  return true;
}

}  // namespace

bool ConsoleCursorOnLine() { return cursorOnLine != 0; }

void ShowHeldScreenFromSignal() {
  size_t size = heldScreenSize.load(Relaxed);
  const char* held = heldScreen.load(Relaxed);
  int fd = heldScreenFd.load(Relaxed);
  heldScreenSize.store(0, Relaxed);  // once
  if (size > 0 && held != nullptr && fd >= 0) WriteAll(fd, std::string_view(held, size));
}

std::string_view UnitFileName(std::string_view name) {
  size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  name.remove_prefix(first);
  return name.substr(0, name.find(' '));
}

Unit::~Unit() {
  if (open_ && ownsFd_) {
    ::close(inFd_);
  }
}

void Unit::bindConsole(int inFd, int outFd, Unit* flushFirst) {
  fileName_ = "CON";
  open_ = true;
  console_ = true;
  inFd_ = inFd;
  outFd_ = outFd;
  ownsFd_ = false;
  cutPending_ = false;
  lastWasWrite_ = false;
  endOfInput_ = false;
  records_ = 0;
  pending_.clear();
  pending_.setBlock(ScreenBlock);
  flushFirst_ = flushFirst == this ? nullptr : flushFirst;
  screenFailure_ = IoStatus::success();
  BeforeWaiting showScreen;
  if (flushFirst_ != nullptr) showScreen = {&Unit::showScreenBeforeWaiting, this};
  reader_ = std::make_unique<LineReader>(inFd, LineReader::DefaultBlockSize, showScreen);
}

bool Unit::showScreenBeforeWaiting(void* self) {
  Unit& in = *static_cast<Unit*>(self);
  if (!in.screenFailure_.ok()) return false;
  Unit* screen = in.flushFirst_;
  if (screen == nullptr || !screen->isOpen()) return true;
  IoStatus shown = UnitInternals::flushOutput(*screen);
  if (shown.ok()) return true;
  in.screenFailure_ = std::move(shown);
  return false;
}

void Unit::bindFile(std::string_view fileName, int fd, bool cutAtFirstWrite) {
  fileName_ = std::string(fileName);
  open_ = true;
  console_ = false;
  inFd_ = outFd_ = fd;
  ownsFd_ = true;
  cutPending_ = cutAtFirstWrite;
  lastWasWrite_ = false;
  endOfInput_ = false;
  records_ = 0;
  pending_.clear();
  pending_.setBlock(DiskBlock);
  reader_ = std::make_unique<LineReader>(fd);
  flushFirst_ = nullptr;
  screenFailure_ = IoStatus::success();
}

IoStatus Unit::status(IoFailure kind, long position) const {
  // A read stopped because the screen could not be shown fails as the
  // screen's write did.
  if (kind == IoFailure::ReadFailure && !screenFailure_.ok()) return screenFailure_;
  IoStatus s;
  s.kind = kind;
  s.file = fileName_;
  s.unit = number_;
  s.record = records_;
  s.position = position;
  // A failure of the system's reads, writes and closes keeps its reason.
  if (kind == IoFailure::ReadFailure || kind == IoFailure::WriteFailure ||
      kind == IoFailure::CloseFailure)
    s.error = errno;
  return s;
}

IoStatus UnitInternals::beginReadStatement(Unit& unit) {
  if (!unit.open_) return unit.status(IoFailure::ReadFailure);  // nothing to read from
  ++unit.records_;
  unit.lastWasWrite_ = false;
  if (unit.endOfInput_) return unit.status(IoFailure::EndOfInput);
  return IoStatus::success();
}

void UnitInternals::beginWriteStatement(Unit& unit) {
  ++unit.records_;
  unit.lastWasWrite_ = true;
}

OutputBuffer::~OutputBuffer() { WithdrawHeldScreen(data_.get()); }

void OutputBuffer::clear() {
  WithdrawHeldScreen(data_.get());
  size_ = 0;
}

void OutputBuffer::grow(size_t bytes) {
  // The first room is a whole block and the record that crosses its end:
  // output is handed on once a block is held, so the buffer is made once
  // and never copied, and its pages are touched only as far as the unit
  // writes.
  size_t capacity = std::max({capacity_ * 2, size_ + bytes, block_ + FirstRecordRoom});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  const bool held = data_ != nullptr && heldScreen.load(Relaxed) == data_.get();
  const int fd = heldScreenFd.load(Relaxed);
  WithdrawHeldScreen(data_.get());  // before the old memory goes
  data_ = std::move(data);
  capacity_ = capacity;
  if (held) PublishHeldScreen(fd, view());
}

bool UnitInternals::endRecord(Unit& unit, char* start, char* end) {
  if (unit.console_) {
    // The first character moves to a new line; only a blank occurs.
    if (start == end) ++end;
    *start = '\n';
    cursorOnLine = 1;
  } else {
    *end++ = '\r';
    *end++ = '\n';
  }
  unit.pending_.endAt(end);
  if (unit.console_) PublishHeldScreen(unit.outFd_, unit.pending_.view());
  return unit.pending_.size() < unit.pending_.block() || flushOutput(unit).ok();
}

IoStatus UnitInternals::flushOutput(Unit& unit) {
  OutputBuffer& pending = unit.pending_;
  if (pending.empty()) return IoStatus::success();
  if (!unit.console_ && unit.reader_ != nullptr) {
    // Records read from the file before this write end where the reads
    // stopped, not where the system's position stands after the block read
    // ahead: the write begins (and the cut is made) right after them.
    size_t readAhead = 0;
    bool stopped = unit.reader_->stopReading(readAhead) == IoFailure::None;
    if (!stopped ||
        (readAhead > 0 && ::lseek(unit.outFd_, -static_cast<off_t>(readAhead), SEEK_CUR) < 0)) {
      pending.clear();
      return unit.status(IoFailure::WriteFailure);
    }
  }
  if (unit.cutPending_) {
    // The first write of a file opened on old contents cuts them off here.
    unit.cutPending_ = false;
    off_t at = ::lseek(unit.outFd_, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(unit.outFd_, at) != 0) {
      pending.clear();
      return unit.status(IoFailure::WriteFailure);
    }
  }
  WithdrawHeldScreen(pending.view().data());  // handed on from here: never twice
  bool written = WriteAll(unit.outFd_, pending.view());
  pending.clear();
  if (!written) return unit.status(IoFailure::WriteFailure);
  return IoStatus::success();
}

IoStatus OpenUnit(Units& units, Unit& unit, std::string_view name, OpenStatus openStatus,
                  std::string_view directory, OpenAction action) {
  std::string_view fileName = UnitFileName(name);
  if (unit.isOpen()) {
    IoStatus closed = CloseUnit(unit);
    if (!closed.ok()) return closed;
  }
  if (IsConsoleName(fileName)) {
    unit.bindConsole(STDIN_FILENO, STDOUT_FILENO,
                     &unit == &units.consoleOut ? nullptr : &units.consoleOut);
    return IoStatus::success();
  }
  std::string path = PathInDirectory(directory, fileName);
  // A FIFO must not hold the open (O_NONBLOCK), and only a regular file is
  // used: a device or a FIFO would be read for ever or replaced by the save.
  int fd = ::open(path.c_str(), OpenFlags(openStatus, action), 0666);
  return BindOpenedFile(unit, fileName, fd, fd < 0 ? errno : 0, openStatus);
}

int OpenFlags(OpenStatus openStatus, OpenAction action) {
  return (action == OpenAction::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK |
         (openStatus == OpenStatus::Old ? 0 : O_CREAT);
}

IoStatus BindOpenedFile(Unit& unit, std::string_view fileName, int fd, int openErrno,
                        OpenStatus openStatus) {
  IoStatus s;
  s.file = std::string(fileName);
  s.unit = unit.number();
  if (fd < 0) {
    int error = openErrno;
    s.error = error;
    s.kind = error == ENOENT && openStatus == OpenStatus::Old ? IoFailure::FileNotFound
             : error == EISDIR                                ? IoFailure::NotRegularFile
             : (error == EMFILE || error == ENFILE)           ? IoFailure::TooManyFiles
                                                              : IoFailure::CannotCreate;
    return s;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    s.kind = IoFailure::NotRegularFile;
    return s;
  }
  unit.bindFile(fileName, fd, true);
  return IoStatus::success();
}

IoStatus DataAfterEndMark(Unit& unit, bool& found) {
  found = false;
  if (!unit.isOpen() || unit.isConsole()) return IoStatus::success();
  if (UnitInternals::lines(unit).dataAfterMark(found) != IoFailure::None)
    return unit.status(IoFailure::ReadFailure);
  return IoStatus::success();
}

IoStatus CloseUnit(Unit& unit, CloseMode mode) {
  if (!unit.open_) return IoStatus::success();
  bool endsScreenLine = unit.console_ && unit.lastWasWrite_;
  if (endsScreenLine) unit.pending_.pushBack('\n');  // end the screen's last line
  IoStatus result = UnitInternals::flushOutput(unit);
  if (endsScreenLine) cursorOnLine = 0;
  if (unit.ownsFd_) {
    if (result.ok() && mode == CloseMode::SyncToDisk && ::fsync(unit.outFd_) != 0)
      result = unit.status(IoFailure::WriteFailure);
    if (::close(unit.outFd_) != 0 && result.ok()) result = unit.status(IoFailure::CloseFailure);
  }
  unit.open_ = false;
  unit.reader_.reset();
  return result;
}

IoStatus CloseAllUnits(Units& units) {
  IoStatus first = IoStatus::success();
  for (Unit* unit : {&units.bank, &units.consoleIn, &units.consoleOut}) {
    IoStatus s = CloseUnit(*unit);
    if (first.ok() && !s.ok()) first = s;
  }
  return first;
}

}  // namespace peltori
