// A child that ends as told: "CHEXIT N" with exit code N, "CHEXIT INT" (or
// another signal name: TERM, KILL, SEGV) by that signal. "CHEXIT parent
// FILE" writes its process id to the host file FILE, sends SIGTERM to its
// parent and waits to be ended.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  std::string how = argc > 1 ? argv[1] : "0";
  if (how == "parent" && argc > 2) {
    if (std::FILE* file = std::fopen(argv[2], "w")) {
      std::fprintf(file, "%d\n", static_cast<int>(getpid()));
      std::fclose(file);
    }
    kill(getppid(), SIGTERM);
    for (;;) pause();
  }
  const struct {
    const char* name;
    int number;
  } kSignals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"KILL", SIGKILL}, {"SEGV", SIGSEGV}};
  for (const auto& named : kSignals)
    if (how == named.name) {
      signal(named.number, SIG_DFL);
      raise(named.number);
    }
  return std::atoi(how.c_str());
}
