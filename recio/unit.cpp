#include "recio/unit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "recio/fields.h"
#include "recio/unit_internals.h"
#include "recio/write_all.h"

namespace peltori {

namespace {

// The one piece of state the interrupt handler must reach: whether the
// screen's cursor stands on a line that the program has begun.
volatile std::sig_atomic_t cursorOnLine = 0;

constexpr size_t OutputBlock = 65536;

[[noreturn]] void programFault(const char* what, const RecordFormat& format) {
  std::fprintf(stderr, "record layout \"%.*s\": %s\n", static_cast<int>(format.layout().size()),
               format.layout().data(), what);
  std::abort();
}

bool isConsoleName(std::string_view name) {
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
  reader_ = std::make_unique<LineReader>(inFd);
  flushFirst_ = flushFirst == this ? nullptr : flushFirst;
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
  reader_ = std::make_unique<LineReader>(fd);
  flushFirst_ = nullptr;
}

IoStatus Unit::status(IoFailure kind, long position) const {
  IoStatus s;
  s.kind = kind;
  s.file = fileName_;
  s.unit = number_;
  s.record = records_;
  s.position = position;
  return s;
}

IoStatus UnitInternals::beginReadStatement(Unit& unit) {
  if (!unit.open_) return unit.status(IoFailure::ReadFailure);  // nothing to read from
  Unit* screen = unit.flushFirst_;
  if (screen != nullptr && screen->isOpen()) {
    IoStatus flushed = flushOutput(*screen);
    if (!flushed.ok()) return flushed;
  }
  ++unit.records_;
  unit.lastWasWrite_ = false;
  if (unit.endOfInput_) return unit.status(IoFailure::EndOfInput);
  return IoStatus::success();
}

void UnitInternals::beginWriteStatement(Unit& unit) {
  ++unit.records_;
  unit.lastWasWrite_ = true;
}

IoStatus UnitInternals::emitRecord(Unit& unit, std::string_view record) {
  std::string& pending = unit.pending_;
  if (unit.console_) {
    // The first character moves to a new line; only a blank occurs.
    pending.push_back('\n');
    if (!record.empty()) pending.append(record.substr(1));
    cursorOnLine = 1;
  } else {
    pending.append(record);
    pending.append("\r\n");
  }
  if (pending.size() >= OutputBlock) return flushOutput(unit);
  return IoStatus::success();
}

IoStatus UnitInternals::flushOutput(Unit& unit) {
  std::string& pending = unit.pending_;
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
  bool written = WriteAll(unit.outFd_, pending);
  pending.clear();
  if (!written) return unit.status(IoFailure::WriteFailure);
  return IoStatus::success();
}

std::string PathInDirectory(std::string_view directory, std::string_view fileName) {
  if (directory.empty() || (!fileName.empty() && fileName.front() == '/'))
    return std::string(fileName);
  std::string path(directory);
  if (path.back() != '/') path.push_back('/');
  path.append(fileName);
  return path;
}

IoStatus OpenUnit(Units& units, Unit& unit, std::string_view name, OpenStatus openStatus,
                  std::string_view directory, OpenAction action) {
  std::string_view fileName = UnitFileName(name);
  if (unit.isOpen()) {
    IoStatus closed = CloseUnit(unit);
    if (!closed.ok()) return closed;
  }
  if (isConsoleName(fileName)) {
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

IoStatus RegularOrMissing(const Unit& unit, std::string_view name, std::string_view directory) {
  std::string_view fileName = UnitFileName(name);
  struct stat st {};
  if (::stat(PathInDirectory(directory, fileName).c_str(), &st) != 0 || S_ISREG(st.st_mode))
    return IoStatus::success();
  IoStatus s;
  s.kind = IoFailure::NotRegularFile;
  s.file = std::string(fileName);
  s.unit = unit.number();
  return s;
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
  if (endsScreenLine) unit.pending_.push_back('\n');  // end the screen's last line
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

IoStatus WriteRecords(Unit& unit, const RecordFormat& format, std::span<const Item> items) {
  // A closed unit has no file: its old descriptor may name another one now.
  if (!unit.isOpen()) return unit.status(IoFailure::WriteFailure);
  UnitInternals::beginWriteStatement(unit);
  std::string& record = UnitInternals::recordBuffer(unit);
  record.clear();
  size_t column = 0;  // where the next character goes; skips move it ahead
  IoStatus result = IoStatus::success();

  auto padToColumn = [&] {
    if (column > record.size()) record.append(column - record.size(), ' ');
  };
  auto endRecord = [&] {
    IoStatus s = UnitInternals::emitRecord(unit, record);
    if (result.ok() && !s.ok()) result = s;
    record.clear();
    column = 0;
  };

  FormatScan scan(format, items.size());
  while (const FormatElement* e = scan.next()) {
    switch (e->kind) {
      case ElementKind::Literal:
        padToColumn();
        record.append(e->text);
        column = record.size();
        break;
      case ElementKind::Skip:
        column += static_cast<size_t>(e->width);  // blanks only if a character follows
        break;
      case ElementKind::RecordEnd: endRecord(); break;
      case ElementKind::CharField:
      case ElementKind::IntField:
      case ElementKind::ExpField: {
        const Item& item = items[scan.item()];
        padToColumn();
        if (e->kind == ElementKind::CharField && item.kind == Item::Kind::Chars)
          writeCharField(record, e->width, item.chars);
        else if (e->kind == ElementKind::IntField && item.kind == Item::Kind::Integer)
          writeIntegerField(record, e->width, item.integer);
        else if (e->kind == ElementKind::ExpField && item.kind == Item::Kind::Real)
          writeExponentField(record, e->width,
                             item.real < 0 && e->negativeDigits > 0 ? e->negativeDigits : e->digits,
                             item.real);
        else
          programFault("item does not suit its field", format);
        column = record.size();
        break;
      }
    }
  }
  endRecord();
  return result;
}

IoStatus ReadRecords(Unit& unit, const RecordFormat& format,
                     std::span<const Destination> destinations) {
  IoStatus begun = UnitInternals::beginReadStatement(unit);
  if (!begun.ok()) return begun;
  LineReader& lines = UnitInternals::lines(unit);

  // The columns of the current record taken so far.
  std::string& taken = UnitInternals::recordBuffer(unit);
  size_t column = 0;
  auto startRecord = [&]() -> IoStatus {
    IoFailure started = lines.startRecord();
    taken.clear();
    column = 0;
    if (started == IoFailure::EndOfInput) UnitInternals::noteEndOfInput(unit);
    if (started != IoFailure::None) return unit.status(started);
    return IoStatus::success();
  };
  auto finish = [&](IoStatus result) {
    if (lines.dropRest() != IoFailure::None && result.ok())
      result = unit.status(IoFailure::ReadFailure);
    return result;
  };

  IoStatus started = startRecord();
  if (!started.ok()) return started;

  FormatScan scan(format, destinations.size());
  while (const FormatElement* e = scan.next()) {
    switch (e->kind) {
      case ElementKind::Literal: break;
      case ElementKind::Skip: column += static_cast<size_t>(e->width); break;
      case ElementKind::RecordEnd: {
        IoStatus s = startRecord();
        if (!s.ok()) return s;
        break;
      }
      case ElementKind::CharField:
      case ElementKind::IntField:
      case ElementKind::ExpField: {
        const Destination& d = destinations[scan.item()];
        size_t width = static_cast<size_t>(e->width);
        if (taken.size() < column + width &&
            lines.take(taken, column + width - taken.size()) != IoFailure::None)
          return unit.status(IoFailure::ReadFailure);
        // Columns past the end of the line read as blanks.
        if (taken.size() < column + width) taken.resize(column + width, ' ');
        std::string_view columns = std::string_view(taken).substr(column, width);
        FieldRead read{IoFailure::None, e->width};
        if (e->kind == ElementKind::CharField && d.kind == Destination::Kind::Chars)
          readCharField(columns, d.chars);
        else if (e->kind == ElementKind::IntField && d.kind == Destination::Kind::Integer)
          read = readIntegerField(columns, *d.integer);
        else if (e->kind == ElementKind::ExpField && d.kind == Destination::Kind::Real)
          read = readExponentField(columns, e->digits, *d.real);
        else
          programFault("destination does not suit its field", format);
        if (read.failure != IoFailure::None) {
          IoStatus failed = unit.status(read.failure, static_cast<long>(column + width));
          failed.field = static_cast<int>(scan.item()) + 1;  // counted from 1
          return finish(failed);
        }
        column += static_cast<size_t>(read.taken);
        break;
      }
    }
  }
  return finish(IoStatus::success());
}

}  // namespace peltori
