/* The floor of the scripted run: the least a program can do to turn the
 * same inputs into the same outputs with the same care for the files.
 *
 * It reads its standard input to the end and the two bank files whole, as
 * the program does, writes the screen bytes that the program wrote for the
 * script in one go, and saves the two files with the steps of the program's
 * Exit, system call for system call, every file named through one handle
 * of the bank's directory:
 *   1. the save's record PELNAM.<id>.save made exclusively, never through a
 *      link (another id drawn while the name is taken); its first step (the
 *      names of the save's files, the directory's identity, a check line)
 *      written, the record flushed, the directory flushed;
 *   2. each file into a temporary beside it, made exclusively, with the old
 *      file's owner and mode, flushed;
 *   3. a second name (link) for the old PELNAM, the directory flushed;
 *   4. the record's second step (the size and CRC-32 of the old and the new
 *      PELNAM and PELDAT, a check line over the whole record) written, the
 *      record flushed, the directory flushed;
 *   5. PELNAM renamed into place, the directory flushed; PELDAT renamed into
 *      place, the directory flushed;
 *   6. the second name removed, the directory flushed; the record removed,
 *      the directory flushed.
 * That is 3 exclusive creates, 4 writes of files (2 of the record, 1 of
 * each temporary), 4 fsyncs of files and 7 of the directory, a link, 2
 * renames and 2 unlinks; run.sh counts them on both sides and stops when
 * they differ.
 *
 * The record is the program's text, its checksums zlib's crc32 (the library
 * the program takes them from): of the old files as they are read, of the
 * new ones from the bytes written. The floor does not read the four files
 * again for them, nor look whether the names of the save are taken before
 * it makes them: a temporary whose name is taken ends the floor with a
 * failure, where the program would have drawn another id.
 *
 * The three outputs are the program's own, captured by run.sh and built into
 * this binary (SCREEN_FILE, NAME_FILE and VALUE_FILE name them), so that
 * the floor reads no more than the program does. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#define EMBED(symbol, file)                                                                  \
  __asm__(".section .rodata\n.balign 16\n.global " #symbol "\n" #symbol ":\n.incbin \"" file \
          "\"\n.global " #symbol "_end\n" #symbol "_end:\n.previous\n")

EMBED(screen_bytes, SCREEN_FILE);
EMBED(name_bytes, NAME_FILE);
EMBED(value_bytes, VALUE_FILE);
extern const char screen_bytes[], screen_bytes_end[];
extern const char name_bytes[], name_bytes_end[];
extern const char value_bytes[], value_bytes_end[];

/* How many ids are drawn before a taken record name ends the floor. */
#define ID_TRIES 64

static char block[65536];
static int directory = -1;

/* The size and checksum of a file's contents. */
struct facts {
  unsigned long long size;
  unsigned long crc;
};

static void fail(const char* what) {
  perror(what);
  exit(4);
}

/* Reads `fd` to its end; the size and checksum of what it gave go to
 * `facts` unless it is null. */
static void drain(int fd, const char* what, struct facts* facts) {
  if (facts) *facts = (struct facts){0, crc32(0L, Z_NULL, 0)};
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(what);
    if (n == 0) return;
    if (facts) {
      facts->size += (unsigned long long)n;
      facts->crc = crc32_z(facts->crc, (const Bytef*)block, (size_t)n);
    }
  }
}

static void write_all(int fd, const char* bytes, const char* end, const char* what) {
  while (bytes < end) {
    ssize_t n = write(fd, bytes, (size_t)(end - bytes));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(what);
    bytes += n;
  }
}

static void read_file(const char* name, struct facts* facts) {
  int fd = openat(directory, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(name);
  drain(fd, name, facts);
  close(fd);
}

static struct facts facts_of(const char* bytes, const char* end) {
  return (struct facts){(unsigned long long)(end - bytes),
                        crc32_z(crc32(0L, Z_NULL, 0), (const Bytef*)bytes, (size_t)(end - bytes))};
}

static void flush_directory(void) {
  if (fsync(directory) != 0) fail(".");
}

static void write_temporary(const char* target, const char* temporary, const char* bytes,
                            const char* end) {
  struct stat old;
  if (fstatat(directory, target, &old, 0) != 0) fail(target);
  int fd = openat(directory, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) fail(temporary);
  if (fchown(fd, old.st_uid, old.st_gid) != 0 || fchmod(fd, old.st_mode & 07777) != 0)
    fail(temporary);
  write_all(fd, bytes, end, temporary);
  if (fsync(fd) != 0 || close(fd) != 0) fail(temporary);
}

/* The record's text, both steps, and where its unwritten part begins. */
static char record[1024];
static size_t record_length, record_written;

static void record_line(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int n = vsnprintf(record + record_length, sizeof record - record_length, format, arguments);
  va_end(arguments);
  if (n < 0 || (size_t)n >= sizeof record - record_length) fail("the record's text");
  record_length += (size_t)n;
}

/* A step's last line: the checksum of every byte of the record before it. */
static void record_check_line(const char* key) {
  unsigned long crc = crc32_z(crc32(0L, Z_NULL, 0), (const Bytef*)record, record_length);
  record_line("%s %08lx\n", key, crc);
}

/* Writes the step's lines and makes them last: the record, then its name. */
static void record_step(int fd, const char* name) {
  write_all(fd, record + record_written, record + record_length, name);
  record_written = record_length;
  if (fsync(fd) != 0) fail(name);
  flush_directory();
}

static void draw_id(char id[17]) {
  unsigned char bytes[8];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != (ssize_t)sizeof bytes) fail("getrandom");
  for (int i = 0; i < 8; ++i) snprintf(id + 2 * i, 3, "%02x", bytes[i]);
}

static void facts_line(const char* key, struct facts facts) {
  record_line("%s %llu %08lx\n", key, facts.size, facts.crc);
}

int main(void) {
  directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) fail(".");
  struct stat here;
  if (fstat(directory, &here) != 0) fail(".");
  struct facts old_names, old_values;
  drain(STDIN_FILENO, "standard input", NULL);
  read_file("PELNAM", &old_names);
  read_file("PELDAT", &old_values);
  write_all(STDOUT_FILENO, screen_bytes, screen_bytes_end, "standard output");

  char id[17], record_name[64], names[64], values[64], second[64];
  int record_fd = -1;
  for (int i = 0; record_fd < 0; ++i) {
    draw_id(id);
    snprintf(record_name, sizeof record_name, "PELNAM.%s.save", id);
    record_fd =
        openat(directory, record_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (record_fd < 0 && (errno != EEXIST || i == ID_TRIES)) fail(record_name);
  }
  snprintf(names, sizeof names, "PELNAM.%s.tmp", id);
  snprintf(values, sizeof values, "PELDAT.%s.tmp", id);
  snprintf(second, sizeof second, "PELNAM.%s.old", id);

  record_line("PELTORI save record 1\n");
  record_line("id %s\n", id);
  record_line("name-directory %llu %llu\n", (unsigned long long)here.st_dev,
              (unsigned long long)here.st_ino);
  record_line("value-directory %llu %llu\n", (unsigned long long)here.st_dev,
              (unsigned long long)here.st_ino);
  record_line("name-file PELNAM\nname-temporary %s\nname-second-name %s\n", names, second);
  record_line("value-file PELDAT\nvalue-temporary %s\n", values);
  record_check_line("step-1-crc32");
  record_step(record_fd, record_name);

  write_temporary("PELNAM", names, name_bytes, name_bytes_end);
  write_temporary("PELDAT", values, value_bytes, value_bytes_end);
  if (linkat(directory, "PELNAM", directory, second, 0) != 0) fail(second);
  flush_directory();

  facts_line("old-name-file", old_names);
  facts_line("new-name-file", facts_of(name_bytes, name_bytes_end));
  facts_line("old-value-file", old_values);
  facts_line("new-value-file", facts_of(value_bytes, value_bytes_end));
  record_check_line("record-crc32");
  record_step(record_fd, record_name);

  if (renameat(directory, names, directory, "PELNAM") != 0) fail("PELNAM");
  flush_directory();
  if (renameat(directory, values, directory, "PELDAT") != 0) fail("PELDAT");
  flush_directory();
  if (unlinkat(directory, second, 0) != 0) fail(second);
  flush_directory();
  if (unlinkat(directory, record_name, 0) != 0) fail(record_name);
  flush_directory();
  close(record_fd);
  return 0;
}
