#include "pelbank/file_survey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "recio/line_reader.h"

namespace peltori::pelbank {

FileSurvey SurveyFile(const std::string& path) {
  FileSurvey survey;
  // Opened as the load opens a bank file: a FIFO must not block, and only
  // a regular file is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return survey;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return survey;
  }
  LineReader lines(fd);
  std::string taken;
  constexpr size_t Chunk = 65536;
  for (;;) {
    IoFailure started = lines.startRecord();
    if (started != IoFailure::None) {
      if (started == IoFailure::EndOfInput && lines.endedAtMark() && survey.mark.line == 0) {
        survey.mark = {static_cast<long>(survey.lengths.size()) + 1, 1};
      }
      survey.surveyed = started == IoFailure::EndOfInput;
      break;
    }
    long length = 0;
    for (;;) {
      taken.clear();
      if (lines.take(taken, Chunk) != IoFailure::None) {
        ::close(fd);
        return survey;
      }
      if (survey.lengths.empty() && length == 0)
        survey.byteOrderMark = taken.compare(0, 3, "\xEF\xBB\xBF") == 0;
      length += static_cast<long>(taken.size());
      if (taken.size() < Chunk) break;
    }
    survey.lengths.push_back(length);
    if (lines.endedAtMark() && survey.mark.line == 0) {
      // The Ctrl-Z ended this record.
      survey.mark = {static_cast<long>(survey.lengths.size()), length + 1};
    }
  }
  ::close(fd);
  return survey;
}

}  // namespace peltori::pelbank
