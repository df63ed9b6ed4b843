// Starting and ending a program on the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dos {

// How a program uses the console.
enum class ConsoleUse {
  kScreen,       // it draws the text screen (on the terminal, when there is one)
  kCommandLine,  // it writes to its standard output as it goes (the command
                 // interpreter, the archivers) and never takes the terminal;
                 // the QELSCREEN dump shows what it wrote; Ctrl-C ends it
};

// Starts the platform from the host: the drive map (QELDRIVES), the current
// drive and directories, the environment block, the memory (QELHEAP,
// QELEMS, QELXMS). A malformed setting ends the program with its message and
// exit status 255.
void StartPlatform(int argc, char** argv, ConsoleUse use = ConsoleUse::kScreen);

// What the platform is started from: the host's side of the machine.
struct HostSettings {
  std::vector<std::string> environment;  // NAME=value; QELDRIVES and QELHEAP are read here
  std::string currentDirectory;          // host folder
  std::string programDirectory;          // host folder holding the running program
  std::vector<std::string> arguments;
  bool useTerminal = false;  // draw on the terminal when there is one
  ConsoleUse console = ConsoleUse::kScreen;
};

// Sets the platform up from explicit settings (StartPlatform uses it with the
// host's own; tests with theirs). Returns an error message, or "" on success.
std::string ConfigurePlatform(const HostSettings& settings);

// The program's parameters, as DOS hands them to a program (without its name).
const std::vector<std::string>& ProgramArguments();

// Registers a handler that runs at every end of the program, last added first.
void AddExitHandler(std::function<void()> handler);

// Ends the program: runs the exit handlers, then exits with the status.
[[noreturn]] void ExitProgram(uint8_t status);
// True once ExitProgram has begun.
bool ProgramEnding();

}  // namespace dos
