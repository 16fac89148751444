#include "recio/end_run.h"

#include <unistd.h>

namespace peltori {

void EndRun(int status) { ::_exit(status); }

void EndRunThrough(RunEnd end, int status) {
  end(status);
  EndRun(status);
}

}  // namespace peltori
