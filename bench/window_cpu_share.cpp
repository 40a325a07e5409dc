// How much of one CPU core a window run takes: starts the given command (a show executable in
// a window, bounded by its --max-time), waits for it and prints its CPU time over its wall time.
// Run it under a display (xvfb-run -a for a virtual one); the display server's own work is not
// counted.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 1;
  }
  const double wall_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu_s = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  std::printf("window run: %.2f s wall, %.2f s CPU (user %.2f, system %.2f): %.1f%% of one core\n",
              wall_s, cpu_s, seconds(usage.ru_utime), seconds(usage.ru_stime),
              wall_s > 0 ? 100.0 * cpu_s / wall_s : 0.0);
  std::printf("exit status of the run: %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
