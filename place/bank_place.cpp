#include "place/bank_place.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "recio/file_paths.h"
#include "recio/message_text.h"

namespace peltori {

BankPlace::BankPlace(const BankFileNames& names, FileSystem& files) : files_(files), names_(names) {
  const std::string nameReport = FileNameOf(names.nameFile);
  const std::string valueReport = FileNameOf(names.valueFile);
  const std::string nameFile = ResolvedPath(PathInDirectory(names.directory, nameReport));
  const std::string valueFile = ResolvedPath(PathInDirectory(names.directory, valueReport));
  open(nameFile_, nameFile, nameReport);
  nameForMessages(nameFile_, nameFile);
  if (DirectoryOf(valueFile) == DirectoryOf(nameFile)) {
    // One directory, one handle: both files are named in it.
    valueFile_ = nameFile_;
    valueFile_.name = BaseNameOf(valueFile);
    valueFile_.report = valueReport;
    sharedHandle_ = true;
  } else {
    open(valueFile_, valueFile, valueReport);
  }
  nameForMessages(valueFile_, valueFile);
}

void BankPlace::nameForMessages(File& file, const std::string& real) const {
  const std::string given = PathInDirectory(names_.directory, file.report);
  struct stat st {};
  bool link = ::lstat(given.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  file.directoryForMessages = link ? EscapedText(DirectoryOf(real)) : DirectoryForMessages(names_);
}

std::string BankPlace::pathForMessages(const File& file, const std::string& bareName) const {
  return file.directoryForMessages + "/" + EscapedText(bareName);
}

BankPlace::BankPlace(const BankPlace& place, const std::string& valueName)
    : files_(place.files_),
      names_(place.names_),
      nameFile_(place.nameFile_),
      valueFile_(place.valueFile_),
      sharedHandle_(place.sharedHandle_) {
  // Handles of its own, closed with it.
  if (nameFile_.directory >= 0)
    nameFile_.directory = ::fcntl(nameFile_.directory, F_DUPFD_CLOEXEC, 0);
  if (sharedHandle_)
    valueFile_.directory = nameFile_.directory;
  else if (valueFile_.directory >= 0)
    valueFile_.directory = ::fcntl(valueFile_.directory, F_DUPFD_CLOEXEC, 0);
  valueFile_.name = valueName;
}

BankPlace::~BankPlace() {
  if (nameFile_.directory >= 0) files_.close(nameFile_.directory);
  if (!sharedHandle_ && valueFile_.directory >= 0) files_.close(valueFile_.directory);
}

void BankPlace::open(File& file, const std::string& real, std::string_view report) {
  // Replace the file a link points to, not the link: the real file's
  // directory is the one held.
  const std::string directory = DirectoryOf(real);
  file.name = BaseNameOf(real);
  file.report = std::string(report);
  file.directory =
      files_.openAt(AT_FDCWD, directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (file.directory < 0 && errno == EACCES) {
    // Write and search only: files can still be named in it.
    file.directory =
        files_.openAt(AT_FDCWD, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    file.readable = false;
  }
  if (file.directory < 0) {
    file.openError = errno;
    return;
  }
  struct stat st {};
  if (files_.statOf(file.directory, st) == 0) {
    file.device = st.st_dev;
    file.inode = st.st_ino;
  }
}

bool BankPlace::oneDirectory() const {
  return nameFile_.device == valueFile_.device && nameFile_.inode == valueFile_.inode;
}

std::string BankPlace::directoryForMessages() const { return DirectoryForMessages(names_); }

IoStatus OpenBankUnit(Unit& unit, const BankPlace& place, const BankPlace::File& file,
                      OpenStatus status, OpenAction action) {
  if (unit.isOpen()) {
    IoStatus closed = CloseUnit(unit);
    if (!closed.ok()) return closed;
  }
  if (file.directory < 0) return BindOpenedFile(unit, file.report, -1, file.openError, status);
  int fd = place.files().openAt(file.directory, file.name.c_str(), OpenFlags(status, action), 0666);
  return BindOpenedFile(unit, file.report, fd, fd < 0 ? errno : 0, status);
}

IoStatus RegularOrMissingIn(const Unit& unit, const BankPlace& place, const BankPlace::File& file) {
  struct stat st {};
  if (file.directory < 0 || place.files().statAt(file.directory, file.name.c_str(), st, 0) != 0 ||
      S_ISREG(st.st_mode))
    return IoStatus::success();
  IoStatus s;
  s.kind = IoFailure::NotRegularFile;
  s.file = file.report;
  s.unit = unit.number();
  return s;
}

bool FlushDirectory(const BankPlace& place, const BankPlace::File& file) {
  if (file.directory < 0 || !file.readable) return false;
  return place.files().sync(file.directory) == 0 || errno == EINVAL || errno == ENOTSUP;
}

std::string DirectoryForMessages(const BankFileNames& names) {
  return names.directory.empty() ? "." : EscapedText(names.directory);
}

}  // namespace peltori
