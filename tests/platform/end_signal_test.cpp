// The end of a program by a signal, from outside: a busy program (threads
// that allocate memory and open files without pause) ends with its exit
// handlers run, whatever it was doing when the signal came, and never hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/testkit/temp_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// No run of the probe may take this long: past it the probe is taken for
// hung and killed.
constexpr auto kBound = std::chrono::seconds(20);
constexpr int kRuns = 12;

struct Ended {
  bool hung = false;
  int status = 0;
};

class EndSignalTest : public ::testing::Test {
 protected:
  pid_t Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> strings = {END_SIGNAL_PROBE};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = {"QELDRIVES=C=" + machine.root(),
                                            "QELSCREEN=" + machine.Host("screen.txt")};
    std::vector<char*> argv, envp;
    for (std::string& s : strings) argv.push_back(s.data());
    for (std::string& s : environment) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);  // its own group, so that a hung probe is killed with its threads
      int null = open("/dev/null", O_RDWR);
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      if (chdir(machine.root().c_str()) == 0) execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }

  bool WaitFor(const std::string& file) const {
    for (auto until = Clock::now() + kBound; Clock::now() < until;) {
      if (machine.Exists(file)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  static Ended WaitForEnd(pid_t pid) {
    Ended ended;
    for (auto until = Clock::now() + kBound; Clock::now() < until;) {
      if (waitpid(pid, &ended.status, WNOHANG) == pid) return ended;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, &ended.status, 0);
    ended.hung = true;
    return ended;
  }

  // Starts the busy probe, sends the signal once it runs, and waits for its
  // end; the files of the run are removed first.
  Ended SignalBusyProbe(const std::string& console, int signal, int threads = 4) {
    for (const char* file : {"READY", "ENDED.TXT", "BUSY.TMP", "screen.txt"})
      std::remove(machine.Host(file).c_str());
    pid_t pid = Start({console, std::to_string(threads)});
    bool ready = WaitFor("READY");
    kill(pid, signal);
    Ended ended = WaitForEnd(pid);
    EXPECT_TRUE(ready) << "the probe never got going";
    return ended;
  }

  void ExpectHandlersRan(const std::string& what) const {
    EXPECT_TRUE(machine.Exists("ENDED.TXT")) << what << ": the exit handler did not run";
    if (machine.Exists("ENDED.TXT")) {
      EXPECT_EQ(machine.ReadFile("ENDED.TXT"), "consistent")
          << what << ": the handlers ran while the program's thread was between two calls";
    }
    EXPECT_FALSE(machine.Exists("BUSY.TMP")) << what << ": the temporary file is left";
    EXPECT_TRUE(machine.Exists("screen.txt")) << what << ": no QELSCREEN dump";
  }

  qeltest::TempMachine machine;
};

// Signalled while its threads sit in the heap's and the handle table's
// locks, the program neither deadlocks nor crashes, and its end is the
// usual one: handlers run, the dump written, exit status 255.
TEST_F(EndSignalTest, TermAndHupEndABusyProgramWithItsHandlersAnd255) {
  for (const char* console : {"lines", "screen"})
    for (int signal : {SIGTERM, SIGHUP})
      for (int run = 0; run < kRuns; ++run) {
        std::string what = std::string(console) + ", signal " + std::to_string(signal) + ", run " +
                           std::to_string(run);
        Ended ended = SignalBusyProbe(console, signal);
        ASSERT_FALSE(ended.hung) << what << ": hung";
        ASSERT_TRUE(WIFEXITED(ended.status)) << what << ": wait status " << ended.status;
        EXPECT_EQ(WEXITSTATUS(ended.status), 255) << what;
        ExpectHandlersRan(what);
      }
}

// The program's own thread alone, without workers.
TEST_F(EndSignalTest, TermEndsASingleThreadedProgramBetweenItsCalls) {
  for (int run = 0; run < kRuns; ++run) {
    std::string what = "run " + std::to_string(run);
    Ended ended = SignalBusyProbe("lines", SIGTERM, 0);
    ASSERT_FALSE(ended.hung) << what << ": hung";
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 255)
        << what << ": wait status " << ended.status;
    ExpectHandlersRan(what);
  }
}

// Ctrl-C ends a line-mode program (an archiver) as Ctrl-C ends a program:
// its handlers run, then it ends by SIGINT, so that its parent sees it so.
TEST_F(EndSignalTest, CtrlCEndsALineModeProgramByCtrlCAfterItsHandlers) {
  for (int run = 0; run < kRuns; ++run) {
    std::string what = "run " + std::to_string(run);
    Ended ended = SignalBusyProbe("lines", SIGINT);
    ASSERT_FALSE(ended.hung) << what << ": hung";
    EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == SIGINT)
        << what << ": wait status " << ended.status;
    ExpectHandlersRan(what);
  }
}

// A full-screen program (QEL, QELCFG) goes on after Ctrl-C; the SIGTERM
// behind it ends it.
TEST_F(EndSignalTest, CtrlCLeavesAFullScreenProgramRunning) {
  pid_t pid = Start({"screen", "2"});
  ASSERT_TRUE(WaitFor("READY"));
  kill(pid, SIGINT);
  kill(pid, SIGTERM);
  Ended ended = WaitForEnd(pid);
  ASSERT_FALSE(ended.hung);
  EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 255)
      << "wait status " << ended.status;
  ExpectHandlersRan("after Ctrl-C");
}

// A signal that comes while ExitProgram runs the handlers leaves that end
// to finish: the handlers run once, and the status is the program's own.
TEST_F(EndSignalTest, ASignalDuringTheNormalEndDoesNotRunTheHandlersAgain) {
  for (int run = 0; run < kRuns; ++run) {
    std::remove(machine.Host("ENDED.TXT").c_str());
    pid_t pid = Start({"exit"});
    Ended ended = WaitForEnd(pid);
    ASSERT_FALSE(ended.hung);
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 7)
        << "run " << run << ": wait status " << ended.status;
    EXPECT_EQ(machine.ReadFile("ENDED.TXT"), "ran\n") << "run " << run;
  }
}

// A signal that has come is the end even when the thread that takes the
// signals has not run: the program goes no further than its next wait, and
// its own end after such a signal is the signal's.
TEST_F(EndSignalTest, ASignalNotYetTakenEndsTheProgramAtItsNextWaitOrItsEnd) {
  for (const char* how : {"arrived-wait", "arrived-end"}) {
    for (const char* file : {"ENDED.TXT", "WENT-ON"}) std::remove(machine.Host(file).c_str());
    Ended ended = WaitForEnd(Start({how}));
    ASSERT_FALSE(ended.hung) << how;
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 255)
        << how << ": wait status " << ended.status;
    EXPECT_EQ(machine.ReadFile("ENDED.TXT"), "ran\n") << how;
    EXPECT_FALSE(machine.Exists("WENT-ON")) << how << ": the program went on after its wait";
  }
}

}  // namespace
