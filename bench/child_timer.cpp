// A stand-in for a program QEL starts, for product_run_bench (a copy of it
// under the program's name): runs the real program named in the file beside
// it ("<its own path>.real") with its own arguments and output, and appends
// to the file QELBENCH_LOG when it started and when that ended, in
// nanoseconds, and the CPU time it took, in nanoseconds. Its own start
// costs a small part of a shell's.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

extern char** environ;

namespace {
long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

int main(int, char** argv) {
  long long start = Now();
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string real;
  if (length < 0) return 127;
  self[length] = '\0';
  std::ifstream(std::string(self) + ".real") >> real;
  if (real.empty()) return 127;
  argv[0] = real.data();
  pid_t pid;
  if (posix_spawn(&pid, real.c_str(), nullptr, nullptr, argv, environ) != 0) return 127;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  long long end = Now();
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto nanoseconds = [](const timeval& t) { return t.tv_sec * 1000000000LL + t.tv_usec * 1000LL; };
  long long cpu = nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime);
  if (const char* log = std::getenv("QELBENCH_LOG"))
    std::ofstream(log, std::ios::app) << start << ' ' << end << ' ' << cpu << '\n';
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
