/*
 * faultinject: preloaded into the program (LD_PRELOAD) by the tests, never
 * linked into anything. It stands between the program and the C library
 * for the calls that load and save the data bank, counts those that touch
 * the bank files, and makes one chosen call fail, stall or kill the process.
 *
 * Counted calls: open (open, open64, openat, openat64, creat and their
 * checked forms), rename, unlink and link on a path that contains PELNAM
 * or PELDAT (the bank files and their temporaries and backups beside
 * them, but not the lock file "PELNAM.lock"), and write, fsync and close on a descriptor that such
 * an open returned. With FAULT_DIR=1 an open of the current directory itself (as the save opens it
 * to flush its renames) is counted too, and so are the fsync and close of that descriptor.
 *
 * Environment:
 *   FAULT_CALL=kind     open, write, fsync, close, rename, unlink, link, or
 *                       any (the default): the kind of call FAULT_AT counts
 *   FAULT_AT=n          the n-th counted call of that kind (from 1) is the
 *                       chosen one; without it no call is chosen
 *   FAULT_ERRNO=name    the chosen call is not made and fails with this
 *                       errno (ENOSPC, EIO, EACCES, ... or a number); a
 *                       chosen close releases the descriptor and then fails
 *   FAULT_KILL=1        the process is killed (SIGKILL) at the chosen call,
 *                       before it is made
 *   FAULT_DELAY_MS=ms   the chosen call first waits this long (then fails,
 *                       kills or is made)
 *   FAULT_EVERY=1       every counted call of that kind from the n-th on
 *                       is a chosen one
 *   FAULT_RENEW=1       at a chosen open, before it is made, the file at
 *                       its path is put anew as a save puts it: a copy of
 *                       its bytes renamed over it, another file of the same
 *                       content
 *   FAULT_NEXT_DELAY_MS=ms  the counted call right after the chosen one
 *                       (of any kind: often one made by a signal handler
 *                       that came during the chosen call's wait) waits
 *                       this long before it is made
 *   FAULT_NEXT_ERRNO=name  the counted call right after the chosen one is
 *                       not made and fails with this errno (after the wait
 *                       of FAULT_NEXT_DELAY_MS, if any)
 *   FAULT_AFTER_CALL=kind, FAULT_AFTER_AT=n, FAULT_AFTER_DELAY_MS=ms
 *                       the counted call right after the n-th counted call
 *                       of that kind (open, ..., link) waits this long
 *                       before it is made, whatever FAULT_CALL chooses: a
 *                       stall after a chosen call's failure, where the
 *                       program goes on to its end
 *   FAULT_FLOCK_ERRNO=name  every flock fails with this errno, as on a file
 *                       system that offers no locks (ENOLCK)
 *   FAULT_COUNT_FILE=p  one line is appended to p for every counted call,
 *                       before it is made:
 *                         <index> <kind> <index of its kind> <path>
 *
 * A call that names its file relative to a directory descriptor (openat,
 * renameat, unlinkat, linkat) is judged and recorded by the full path: the
 * directory's own path, as the system tells it, then the name.
 */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum Kind { KOpen, KWrite, KFsync, KClose, KRename, KUnlink, KLink, KindCount, KAny = KindCount };

static const char* const kindNames[KindCount] = {"open",   "write",  "fsync", "close",
                                                 "rename", "unlink", "link"};

/* Settings, read once. */
static int chosenKind = KAny;
static long chosenAt = 0;
static int failErrno = 0;
static int killAtChosen = 0;
static long delayMs = 0;
static int everyFrom = 0;
static int renewAtChosen = 0;
static long nextDelayMs = 0;
static int nextErrno = 0;
static int afterKind = -1;
static long afterAt = 0;
static long afterDelayMs = 0;
static long afterTotal = 0;  /* the overall index of the call FAULT_AFTER_* names, once met */
static long chosenTotal = 0; /* the overall index of the chosen call, once met */
static int countDirectory = 0;
static int flockErrno = 0;
static const char* countFile = NULL;

/* Counts so far. */
static long totalCounted = 0;
static long kindCounted[KindCount];

/* Descriptors opened on a bank path (or on the directory), and that path. */
#define TrackedFds 1024
#define PathKept 256
static char tracked[TrackedFds];
static char trackedPath[TrackedFds][PathKept];

/* The real calls. */
static int (*real_open)(const char*, int, ...);
static int (*real_open64)(const char*, int, ...);
static int (*real_openat)(int, const char*, int, ...);
static int (*real_openat64)(int, const char*, int, ...);
static int (*real_open_2)(const char*, int);
static int (*real_open64_2)(const char*, int);
static int (*real_openat_2)(int, const char*, int);
static int (*real_openat64_2)(int, const char*, int);
static int (*real_creat)(const char*, mode_t);
static int (*real_creat64)(const char*, mode_t);
static ssize_t (*real_write)(int, const void*, size_t);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_close)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_renameat)(int, const char*, int, const char*);
static int (*real_renameat2)(int, const char*, int, const char*, unsigned int);
static int (*real_unlink)(const char*);
static int (*real_unlinkat)(int, const char*, int);
static int (*real_link)(const char*, const char*);
static int (*real_linkat)(int, const char*, int, const char*, int);

#define RESOLVE(name, symbol)                                             \
  do {                                                                    \
    if (!real_##name) *(void**)(&real_##name) = dlsym(RTLD_NEXT, symbol); \
  } while (0)

static void resolveAll(void) {
  RESOLVE(open, "open");
  RESOLVE(open64, "open64");
  RESOLVE(openat, "openat");
  RESOLVE(openat64, "openat64");
  RESOLVE(open_2, "__open_2");
  RESOLVE(open64_2, "__open64_2");
  RESOLVE(openat_2, "__openat_2");
  RESOLVE(openat64_2, "__openat64_2");
  RESOLVE(creat, "creat");
  RESOLVE(creat64, "creat64");
  RESOLVE(write, "write");
  RESOLVE(fsync, "fsync");
  RESOLVE(fdatasync, "fdatasync");
  RESOLVE(close, "close");
  RESOLVE(rename, "rename");
  RESOLVE(renameat, "renameat");
  RESOLVE(renameat2, "renameat2");
  RESOLVE(unlink, "unlink");
  RESOLVE(unlinkat, "unlinkat");
  RESOLVE(link, "link");
  RESOLVE(linkat, "linkat");
}

static int errnoNamed(const char* text) {
  static const struct {
    const char* name;
    int value;
  } known[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},         {"EACCES", EACCES}, {"EPERM", EPERM},
               {"EROFS", EROFS},   {"EDQUOT", EDQUOT},   {"EINTR", EINTR},   {"ENOENT", ENOENT},
               {"EEXIST", EEXIST}, {"EBUSY", EBUSY},     {"EMFILE", EMFILE}, {"EXDEV", EXDEV},
               {"EINVAL", EINVAL}, {"ENOTSUP", ENOTSUP}, {"ENOLCK", ENOLCK}};
  for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i)
    if (strcmp(text, known[i].name) == 0) return known[i].value;
  return atoi(text);
}

__attribute__((constructor)) static void readSettings(void) {
  resolveAll();
  const char* call = getenv("FAULT_CALL");
  if (call && *call && strcmp(call, "any") != 0) {
    chosenKind = -1; /* an unknown kind chooses nothing */
    for (int k = 0; k < KindCount; ++k)
      if (strcmp(call, kindNames[k]) == 0) chosenKind = k;
  }
  const char* at = getenv("FAULT_AT");
  if (at) chosenAt = atol(at);
  const char* error = getenv("FAULT_ERRNO");
  if (error && *error) failErrno = errnoNamed(error);
  const char* killSetting = getenv("FAULT_KILL");
  killAtChosen = killSetting && strcmp(killSetting, "1") == 0;
  const char* delay = getenv("FAULT_DELAY_MS");
  if (delay) delayMs = atol(delay);
  const char* every = getenv("FAULT_EVERY");
  everyFrom = every && strcmp(every, "1") == 0;
  const char* renew = getenv("FAULT_RENEW");
  renewAtChosen = renew && strcmp(renew, "1") == 0;
  const char* nextDelay = getenv("FAULT_NEXT_DELAY_MS");
  if (nextDelay) nextDelayMs = atol(nextDelay);
  const char* nextError = getenv("FAULT_NEXT_ERRNO");
  if (nextError && *nextError) nextErrno = errnoNamed(nextError);
  const char* afterCall = getenv("FAULT_AFTER_CALL");
  if (afterCall)
    for (int k = 0; k < KindCount; ++k)
      if (strcmp(afterCall, kindNames[k]) == 0) afterKind = k;
  const char* afterIndex = getenv("FAULT_AFTER_AT");
  if (afterIndex) afterAt = atol(afterIndex);
  const char* afterDelay = getenv("FAULT_AFTER_DELAY_MS");
  if (afterDelay) afterDelayMs = atol(afterDelay);
  const char* flockError = getenv("FAULT_FLOCK_ERRNO");
  if (flockError && *flockError) flockErrno = errnoNamed(flockError);
  const char* dir = getenv("FAULT_DIR");
  countDirectory = dir && strcmp(dir, "1") == 0;
  const char* file = getenv("FAULT_COUNT_FILE");
  if (file && *file) countFile = file;
}

/* The lock file beside the bank ("PELNAM.lock") is no bank file. */
static int isBankPath(const char* path) {
  if (!path || (strstr(path, "PELNAM") == NULL && strstr(path, "PELDAT") == NULL)) return 0;
  size_t n = strlen(path);
  return n < 5 || strcmp(path + n - 5, ".lock") != 0;
}

/* The current directory, named as "." or by its full path. */
static int isCurrentDirectory(const char* path) {
  if (!path) return 0;
  if (strcmp(path, ".") == 0 || strcmp(path, "./") == 0) return 1;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return 0;
  size_t n = strlen(cwd);
  return strncmp(path, cwd, n) == 0 && (path[n] == '\0' || (path[n] == '/' && path[n + 1] == '\0'));
}

/* The full path of `name` relative to the directory descriptor `dirfd`,
 * in `buffer`; `name` itself when it is absolute or relative to the
 * current directory. */
static const char* fullPath(int dirfd, const char* name, char* buffer, size_t capacity) {
  if (!name || name[0] == '/' || dirfd == AT_FDCWD) return name;
  char link[64] = "/proc/self/fd/";
  size_t at = strlen(link);
  int n = dirfd, digits = 0;
  char reversed[16];
  do {
    reversed[digits++] = (char)('0' + n % 10);
    n /= 10;
  } while (n > 0 && digits < (int)sizeof reversed);
  while (digits > 0) link[at++] = reversed[--digits];
  link[at] = '\0';
  ssize_t length = readlink(link, buffer, capacity - 1);
  if (length < 0 || (size_t)length + 2 + strlen(name) > capacity) return name;
  buffer[length] = '/';
  strcpy(buffer + length + 1, name);
  return buffer;
}

static int isTracked(int fd) { return fd >= 0 && fd < TrackedFds && tracked[fd]; }

static void track(int fd, const char* path) {
  if (fd < 0 || fd >= TrackedFds) return;
  tracked[fd] = 1;
  strncpy(trackedPath[fd], path, PathKept - 1);
  trackedPath[fd][PathKept - 1] = '\0';
}

static void untrack(int fd) {
  if (fd >= 0 && fd < TrackedFds) tracked[fd] = 0;
}

static size_t appendText(char* into, size_t at, size_t capacity, const char* text) {
  while (*text && at + 1 < capacity) into[at++] = *text++;
  return at;
}

static size_t appendNumber(char* into, size_t at, size_t capacity, long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < (int)sizeof digits);
  while (n > 0 && at + 1 < capacity) into[at++] = digits[--n];
  return at;
}

static void recordCall(int kind, long ofKind, const char* path) {
  if (!countFile) return;
  char line[PathKept + 64];
  size_t at = 0;
  at = appendNumber(line, at, sizeof line, totalCounted);
  at = appendText(line, at, sizeof line, " ");
  at = appendText(line, at, sizeof line, kindNames[kind]);
  at = appendText(line, at, sizeof line, " ");
  at = appendNumber(line, at, sizeof line, ofKind);
  at = appendText(line, at, sizeof line, " ");
  at = appendText(line, at, sizeof line, path ? path : "?");
  at = appendText(line, at, sizeof line, "\n");
  int saved = errno;
  int fd = real_open(countFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ssize_t ignored = real_write(fd, line, at);
    (void)ignored;
    real_close(fd);
  }
  errno = saved;
}

static void pause_ms(long ms) {
  struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

/* Puts the file at `path` anew: its bytes copied to a new file, renamed
 * over it. A missing file stays missing. */
static void renew(const char* path) {
  char copy[PATH_MAX];
  if (!path || strlen(path) + 8 >= sizeof copy) return;
  strcpy(copy, path);
  strcat(copy, ".renew");
  int saved = errno;
  int from = real_open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (from >= 0) {
    int to = real_open(copy, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    char block[65536];
    ssize_t n;
    while (to >= 0 && (n = read(from, block, sizeof block)) > 0) {
      ssize_t ignored = real_write(to, block, (size_t)n);
      (void)ignored;
    }
    if (to >= 0) {
      real_close(to);
      real_rename(copy, path);
    }
    real_close(from);
  }
  errno = saved;
}

/* Counts one call on a bank file. Returns the errno the call must fail with,
 * or 0 when it is to be made. */
static int counted(int kind, const char* path) {
  ++totalCounted;
  long ofKind = ++kindCounted[kind];
  recordCall(kind, ofKind, path);
  if (afterTotal > 0 && totalCounted == afterTotal + 1 && afterDelayMs > 0) pause_ms(afterDelayMs);
  if (kind == afterKind && ofKind == afterAt) afterTotal = totalCounted;
  if (chosenTotal > 0 && totalCounted == chosenTotal + 1) {
    if (nextDelayMs > 0) pause_ms(nextDelayMs);
    if (nextErrno) return nextErrno;
  }
  long index = chosenKind == KAny ? totalCounted : chosenKind == kind ? ofKind : 0;
  if (chosenAt <= 0 || index <= 0 || (everyFrom ? index < chosenAt : index != chosenAt)) return 0;
  chosenTotal = totalCounted;
  if (delayMs > 0) pause_ms(delayMs);
  if (renewAtChosen && kind == KOpen) renew(path);
  if (killAtChosen) kill(getpid(), SIGKILL);
  return failErrno;
}

/* The opens: counted when the path is a bank path (or, with FAULT_DIR, the
 * current directory opened as a directory); the descriptor is tracked. */
static int wantsMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

static int watchedOpen(const char* path, int flags) {
  return isBankPath(path) || (countDirectory && (flags & O_DIRECTORY) && isCurrentDirectory(path));
}

static int beforeOpen(const char* path, int flags, int* watched) {
  resolveAll();
  *watched = watchedOpen(path, flags);
  return *watched ? counted(KOpen, path) : 0;
}

static int afterOpen(int fd, const char* path, int watched) {
  if (watched && fd >= 0) track(fd, path);
  return fd;
}

#define OPEN_BODY(call_real)                     \
  int watched;                                   \
  int error = beforeOpen(path, flags, &watched); \
  if (error) {                                   \
    errno = error;                               \
    return -1;                                   \
  }                                              \
  return afterOpen(call_real, path, watched)

/* The same for a name relative to `dirfd`, judged by its full path. */
#define OPEN_AT_BODY(call_real)                                 \
  char full[PATH_MAX];                                          \
  const char* named = fullPath(dirfd, path, full, sizeof full); \
  int watched;                                                  \
  int error = beforeOpen(named, flags, &watched);               \
  if (error) {                                                  \
    errno = error;                                              \
    return -1;                                                  \
  }                                                             \
  return afterOpen(call_real, named, watched)

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (wantsMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  OPEN_BODY(real_open(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (wantsMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  OPEN_BODY(real_open64(path, flags, mode));
}

int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (wantsMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  OPEN_AT_BODY(real_openat(dirfd, path, flags, mode));
}

int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (wantsMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  OPEN_AT_BODY(real_openat64(dirfd, path, flags, mode));
}

int __open_2(const char* path, int flags) { OPEN_BODY(real_open_2(path, flags)); }
int __open64_2(const char* path, int flags) { OPEN_BODY(real_open64_2(path, flags)); }
int __openat_2(int dirfd, const char* path, int flags) {
  OPEN_AT_BODY(real_openat_2(dirfd, path, flags));
}
int __openat64_2(int dirfd, const char* path, int flags) {
  OPEN_AT_BODY(real_openat64_2(dirfd, path, flags));
}

int creat(const char* path, mode_t mode) {
  int flags = O_CREAT | O_WRONLY | O_TRUNC;
  OPEN_BODY(real_creat(path, mode));
}

int creat64(const char* path, mode_t mode) {
  int flags = O_CREAT | O_WRONLY | O_TRUNC;
  OPEN_BODY(real_creat64(path, mode));
}

/* Calls on a descriptor: counted when the descriptor is tracked. */
static int beforeFdCall(int kind, int fd) {
  resolveAll();
  if (!isTracked(fd)) return 0;
  return counted(kind, trackedPath[fd]);
}

ssize_t write(int fd, const void* data, size_t size) {
  int error = beforeFdCall(KWrite, fd);
  if (error) {
    errno = error;
    return -1;
  }
  return real_write(fd, data, size);
}

int fsync(int fd) {
  int error = beforeFdCall(KFsync, fd);
  if (error) {
    errno = error;
    return -1;
  }
  return real_fsync(fd);
}

int fdatasync(int fd) {
  int error = beforeFdCall(KFsync, fd);
  if (error) {
    errno = error;
    return -1;
  }
  return real_fdatasync(fd);
}

int close(int fd) {
  int error = beforeFdCall(KClose, fd);
  untrack(fd);
  int result = real_close(fd); /* a failed close still releases the descriptor */
  if (error) {
    errno = error;
    return -1;
  }
  return result;
}

/* Calls on paths. */
static int beforePathCall(int kind, const char* path, const char* other) {
  resolveAll();
  if (isBankPath(path)) return counted(kind, path);
  if (isBankPath(other)) return counted(kind, other);
  return 0;
}

#define PATH_BODY(kind, path, other, call_real)  \
  int error = beforePathCall(kind, path, other); \
  if (error) {                                   \
    errno = error;                               \
    return -1;                                   \
  }                                              \
  return call_real

int rename(const char* from, const char* to) {
  PATH_BODY(KRename, to, from, real_rename(from, to));
}
#define PATH_AT_BODY(kind, toDir, to, fromDir, from, call_real) \
  char fullTo[PATH_MAX], fullFrom[PATH_MAX];                    \
  PATH_BODY(kind, fullPath(toDir, to, fullTo, sizeof fullTo),   \
            fullPath(fromDir, from, fullFrom, sizeof fullFrom), call_real)

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  PATH_AT_BODY(KRename, toDir, to, fromDir, from, real_renameat(fromDir, from, toDir, to));
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  PATH_AT_BODY(KRename, toDir, to, fromDir, from, real_renameat2(fromDir, from, toDir, to, flags));
}
int unlink(const char* path) { PATH_BODY(KUnlink, path, NULL, real_unlink(path)); }
int unlinkat(int dirfd, const char* path, int flags) {
  PATH_AT_BODY(KUnlink, dirfd, path, AT_FDCWD, NULL, real_unlinkat(dirfd, path, flags));
}
int link(const char* from, const char* to) { PATH_BODY(KLink, to, from, real_link(from, to)); }
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  PATH_AT_BODY(KLink, toDir, to, fromDir, from, real_linkat(fromDir, from, toDir, to, flags));
}

/* Locks: made as asked, unless FAULT_FLOCK_ERRNO says there are none. */
static int (*real_flock)(int, int);
int flock(int fd, int operation) {
  if (flockErrno) {
    errno = flockErrno;
    return -1;
  }
  if (!real_flock) *(void**)(&real_flock) = dlsym(RTLD_NEXT, "flock");
  return real_flock(fd, operation);
}
