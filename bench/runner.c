/* runner: times whole processes side by side.
 *
 *   runner [options] NAME=COMMAND... [NAME=COMMAND...]
 *
 *   -n N        repetitions of each command (default 30), after one warm-up
 *   -i FILE     standard input of every run (default /dev/null)
 *   -p          hand the input through a pipe, written by a child of the
 *               runner, instead of opening the file as standard input
 *   -b DIR      before each run, copy DIR/PELNAM and DIR/PELDAT into the
 *               work directory (outside the timed part)
 *   -d DIR      the work directory of every run (default: the current one)
 *
 * A command is one argument, split at blanks (no quoting): NAME=path args.
 * Each repetition runs every command once, in turn, the order reversed every
 * other repetition, so that a drift of the machine falls on all of them
 * alike. Standard output goes to /dev/null; a run that does not end with
 * status 0 stops the runner.
 *
 * For each run: the wall time from fork to wait4 (clock_gettime, monotonic),
 * the processor time of the process (user + system, from wait4's rusage) and
 * its peak resident memory (ru_maxrss) and its page faults (ru_minflt and
 * ru_majflt; like the peak, they count the forked runner's few before the
 * exec). Printed for each command: the median and the smallest of each
 * time, the medians of the memory and the faults; then, for each command after the first, the
 * ratio of its medians to the first command's. The lines that begin with
 * "result" are for scripts to read. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_COMMANDS 8
#define MAX_ARGS 32
#define MAX_RUNS 10000

struct command {
  const char* name;
  char* argv[MAX_ARGS + 1];
  double wall[MAX_RUNS], cpu[MAX_RUNS];
  long rss[MAX_RUNS];
  long faults[MAX_RUNS];
};

static struct command commands[MAX_COMMANDS];
static int command_count;
static const char* input_path = "/dev/null";
static int use_pipe;
static const char* bank_dir;
static const char* work_dir;

static void die(const char* what) {
  fprintf(stderr, "runner: %s: %s\n", what, strerror(errno));
  exit(2);
}

static char* read_whole(const char* path, size_t* size) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) die(path);
  struct stat st;
  if (fstat(fd, &st) != 0) die(path);
  char* bytes = malloc((size_t)st.st_size + 1);
  size_t have = 0;
  while (have < (size_t)st.st_size) {
    ssize_t n = read(fd, bytes + have, (size_t)st.st_size - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) die(path);
    have += (size_t)n;
  }
  close(fd);
  *size = have;
  return bytes;
}

static void write_whole(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return; /* the reader has gone: its status tells */
    bytes += n;
    size -= (size_t)n;
  }
}

static void copy_file(const char* from_dir, const char* name, const char* to_dir) {
  char from[4096], to[4096];
  snprintf(from, sizeof from, "%s/%s", from_dir, name);
  snprintf(to, sizeof to, "%s/%s", to_dir, name);
  size_t size;
  char* bytes = read_whole(from, &size);
  int fd = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) die(to);
  write_whole(fd, bytes, size);
  close(fd);
  free(bytes);
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double seconds(struct timeval t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; }

/* One run of command c; stores its figures at index `run` (or drops them
 * when run < 0, the warm-up). */
static void run_once(struct command* c, int run) {
  if (bank_dir != NULL) {
    copy_file(bank_dir, "PELNAM", work_dir);
    copy_file(bank_dir, "PELDAT", work_dir);
  }
  int pipe_fds[2] = {-1, -1};
  if (use_pipe && pipe2(pipe_fds, O_CLOEXEC) != 0) die("pipe");

  double start = now();
  pid_t child = fork();
  if (child < 0) die("fork");
  if (child == 0) {
    if (chdir(work_dir) != 0) _exit(126);
    int in = use_pipe ? pipe_fds[0] : open(input_path, O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execv(c->argv[0], c->argv);
    _exit(127);
  }
  pid_t feeder = -1;
  if (use_pipe) {
    close(pipe_fds[0]);
    feeder = fork();
    if (feeder < 0) die("fork");
    if (feeder == 0) {
      /* The feeder reads the file itself: the runner holds no copy of it,
       * which every child would otherwise count in its peak memory until
       * its exec. */
      int in = open(input_path, O_RDONLY);
      if (in < 0) _exit(1);
      static char block[65536];
      ssize_t n;
      while ((n = read(in, block, sizeof block)) > 0) write_whole(pipe_fds[1], block, (size_t)n);
      _exit(0);
    }
    close(pipe_fds[1]);
  }
  int status;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) die("wait4");
  double end = now();
  if (feeder > 0) waitpid(feeder, NULL, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "runner: %s ended with status %d\n", c->name,
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    exit(1);
  }
  if (run < 0) return;
  c->wall[run] = end - start;
  c->cpu[run] = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  c->rss[run] = usage.ru_maxrss;
  c->faults[run] = usage.ru_minflt + usage.ru_majflt;
}

static int compare_doubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static int compare_longs(const void* a, const void* b) {
  long x = *(const long*)a, y = *(const long*)b;
  return (x > y) - (x < y);
}

static double median(double* v, int n) {
  qsort(v, (size_t)n, sizeof *v, compare_doubles);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

static long median_long(long* v, int n) {
  qsort(v, (size_t)n, sizeof *v, compare_longs);
  return v[n / 2];
}

int main(int argc, char** argv) {
  int repetitions = 30;
  int opt;
  while ((opt = getopt(argc, argv, "n:i:pb:d:")) != -1) {
    switch (opt) {
      case 'n': repetitions = atoi(optarg); break;
      case 'i': input_path = optarg; break;
      case 'p': use_pipe = 1; break;
      case 'b': bank_dir = optarg; break;
      case 'd': work_dir = optarg; break;
      default: return 2;
    }
  }
  if (repetitions < 1 || repetitions > MAX_RUNS || optind >= argc) {
    fprintf(stderr, "usage: runner [-n N] [-i FILE] [-p] [-b DIR] [-d DIR] NAME=COMMAND...\n");
    return 2;
  }
  static char cwd[4096];
  if (work_dir == NULL) work_dir = getcwd(cwd, sizeof cwd);
  signal(SIGPIPE, SIG_IGN);

  for (int a = optind; a < argc && command_count < MAX_COMMANDS; ++a) {
    struct command* c = &commands[command_count++];
    char* entry = argv[a];
    char* equals = strchr(entry, '=');
    if (equals == NULL) {
      fprintf(stderr, "runner: %s: NAME=COMMAND expected\n", entry);
      return 2;
    }
    *equals = '\0';
    c->name = entry;
    int n = 0;
    for (char* word = strtok(equals + 1, " "); word != NULL && n < MAX_ARGS;
         word = strtok(NULL, " "))
      c->argv[n++] = word;
    c->argv[n] = NULL;
    if (n == 0) {
      fprintf(stderr, "runner: %s: no command\n", c->name);
      return 2;
    }
  }

  for (int i = 0; i < command_count; ++i) run_once(&commands[i], -1);
  for (int r = 0; r < repetitions; ++r)
    for (int k = 0; k < command_count; ++k)
      run_once(&commands[r % 2 ? command_count - 1 - k : k], r);

  double base_wall = 0, base_cpu = 0;
  long base_rss = 0;
  printf("%-14s %12s %12s %12s %12s %10s %7s\n", "", "wall median", "wall min", "cpu median",
         "cpu min", "peak RSS", "faults");
  for (int i = 0; i < command_count; ++i) {
    struct command* c = &commands[i];
    double wall = median(c->wall, repetitions), cpu = median(c->cpu, repetitions);
    long rss = median_long(c->rss, repetitions);
    long faults = median_long(c->faults, repetitions);
    printf("%-14s %9.3f ms %9.3f ms %9.3f ms %9.3f ms %7ld KiB %7ld\n", c->name, wall * 1e3,
           c->wall[0] * 1e3, cpu * 1e3, c->cpu[0] * 1e3, rss, faults);
    printf(
        "result %s wall_ms=%.3f wall_min_ms=%.3f cpu_ms=%.3f cpu_min_ms=%.3f rss_kib=%ld"
        " faults=%ld\n",
        c->name, wall * 1e3, c->wall[0] * 1e3, cpu * 1e3, c->cpu[0] * 1e3, rss, faults);
    if (i == 0) {
      base_wall = wall;
      base_cpu = cpu;
      base_rss = rss;
    } else {
      printf("%-14s wall %.2f x, cpu %.2f x, peak RSS %.2f x  (against %s)\n", "ratio",
             wall / base_wall, base_cpu > 0 ? cpu / base_cpu : 0.0, (double)rss / (double)base_rss,
             commands[0].name);
      printf("result ratio %s/%s wall=%.3f cpu=%.3f rss=%.3f\n", c->name, commands[0].name,
             wall / base_wall, base_cpu > 0 ? cpu / base_cpu : 0.0, (double)rss / (double)base_rss);
    }
  }
  return 0;
}
