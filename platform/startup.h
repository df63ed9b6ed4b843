// Starting and ending a program on the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dos {

// How a program uses the console. A full-screen program draws its screen on
// the terminal (or prints it at the end without one); a line-mode program
// (an archiver, the command interpreter) writes lines to its standard output
// and leaves the terminal as it is (see console_output.h).
enum class ConsoleKind { kFullScreen, kLines };

// Starts the platform from the host: the drive map (QELDRIVES), the current
// drive and directories, the environment block, the heap (QELHEAP). A
// malformed setting ends the program with its message and exit status 255.
void StartPlatform(int argc, char** argv, ConsoleKind console = ConsoleKind::kFullScreen);

// What the platform is started from: the host's side of the machine.
struct HostSettings {
  // NAME=value; QELDRIVES and the memory (QELHEAP, QELEMS, QELXMS) are read here
  std::vector<std::string> environment;
  std::string currentDirectory;  // host folder
  std::string programDirectory;  // host folder holding the running program
  std::vector<std::string> arguments;
  bool useTerminal = false;  // draw on the terminal when there is one
  ConsoleKind console = ConsoleKind::kFullScreen;
};

// Sets the platform up from explicit settings (StartPlatform uses it with the
// host's own; tests with theirs). Returns an error message, or "" on success.
std::string ConfigurePlatform(const HostSettings& settings);

// The program's parameters, as DOS hands them to a program (without its name).
const std::vector<std::string>& ProgramArguments();

// Registers a handler that runs at every end of the program, last added first.
// Any thread may add one; a thread that adds one once the handlers have run
// waits there for the process to end.
void AddExitHandler(std::function<void()> handler);

// Ends the program: runs the exit handlers, then exits with the status. The
// handlers run once: a thread that asks while another end runs waits for
// that end to finish the process. Called on a thread other than the
// program's, it first waits until the program's thread is at a platform
// call or waits (see Waiting).
[[noreturn]] void ExitProgram(uint8_t status);
// True once an end (ExitProgram or a signal's) has begun.
bool ProgramEnding();

// SIGTERM and SIGHUP (and Ctrl-C in a line-mode program) end the program
// from a thread of its own, at a moment when the program's thread is at a
// platform call (a file call, a line of console output) or waits in one (for
// a child, a key, a tone). A wait of the program's own, for another thread
// of it, says so with a Waiting for as long as it waits, so that the end does
// not wait with it. When the end comes meanwhile, the wait never returns;
// a signal that came meanwhile and is still untaken is taken when it ends.
class Waiting {
 public:
  Waiting();
  ~Waiting();
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;

 private:
  bool released_;
};

}  // namespace dos
