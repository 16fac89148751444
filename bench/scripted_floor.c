/* The floor of the scripted run: the least a program can do to turn the
 * same inputs into the same outputs with the same care for the files.
 *
 * It reads its standard input to the end and the two bank files whole, as
 * the program does, writes the screen bytes that the program wrote for the
 * script in one go, and saves the two files with the steps of the program's
 * Exit, system call for system call: each file into a temporary beside it
 * with the old file's owner and mode, flushed to disk; a second name for the
 * old PELNAM, the directory flushed; PELNAM renamed into place, the
 * directory flushed; PELDAT renamed into place; the second name removed, the
 * directory flushed. That is 5 fsyncs, a link, 2 renames and an unlink;
 * run.sh counts them on both sides and stops when they differ.
 *
 * The three outputs are the program's own, captured by run.sh and built into
 * this binary (SCREEN_FILE, NAME_FILE and VALUE_FILE name them), so that
 * the floor reads no more than the program does. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#define EMBED(symbol, file)                                                                  \
  __asm__(".section .rodata\n.balign 16\n.global " #symbol "\n" #symbol ":\n.incbin \"" file \
          "\"\n.global " #symbol "_end\n" #symbol "_end:\n.previous\n")

EMBED(screen_bytes, SCREEN_FILE);
EMBED(name_bytes, NAME_FILE);
EMBED(value_bytes, VALUE_FILE);
extern const char screen_bytes[], screen_bytes_end[];
extern const char name_bytes[], name_bytes_end[];
extern const char value_bytes[], value_bytes_end[];

static char block[65536];

static void fail(const char* what) {
  perror(what);
  exit(4);
}

static void drain(int fd, const char* what) {
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(what);
    if (n == 0) return;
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

static void read_file(const char* name) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(name);
  drain(fd, name);
  close(fd);
}

static void write_temporary(const char* target, const char* temporary, const char* bytes,
                            const char* end) {
  struct stat old;
  if (stat(target, &old) != 0) fail(target);
  int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) fail(temporary);
  if (fchown(fd, old.st_uid, old.st_gid) != 0 || fchmod(fd, old.st_mode & 07777) != 0)
    fail(temporary);
  write_all(fd, bytes, end, temporary);
  if (fsync(fd) != 0 || close(fd) != 0) fail(temporary);
}

static void flush_directory(void) {
  int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) fail(".");
  close(dir);
}

int main(void) {
  drain(STDIN_FILENO, "standard input");
  read_file("PELNAM");
  read_file("PELDAT");
  write_all(STDOUT_FILENO, screen_bytes, screen_bytes_end, "standard output");

  char names[64], values[64], second[64];
  snprintf(names, sizeof names, "PELNAM.%d.tmp", (int)getpid());
  snprintf(values, sizeof values, "PELDAT.%d.tmp", (int)getpid());
  snprintf(second, sizeof second, "PELNAM.%d.old", (int)getpid());
  write_temporary("PELNAM", names, name_bytes, name_bytes_end);
  write_temporary("PELDAT", values, value_bytes, value_bytes_end);
  if (link("PELNAM", second) != 0) fail(second);
  flush_directory();
  if (rename(names, "PELNAM") != 0) fail("PELNAM");
  flush_directory();
  if (rename(values, "PELDAT") != 0) fail("PELDAT");
  if (unlink(second) != 0) fail(second);
  flush_directory();
  return 0;
}
