// Runs a built program (see ProgramPath) on a TempMachine's drives, with no
// terminal, and collects what it left: exit status, standard output and
// error, and the screen it wrote through QELSCREEN.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/testkit/temp_machine.h"

namespace qeltest {

// A QELSCREEN dump: the cells' characters and attributes, rows and columns
// 1-based as the program counts them.
struct ScreenDump {
  int mode = 0, columns = 0, rows = 0;
  int cursorColumn = 0, cursorRow = 0;
  bool cursorVisible = false;
  std::vector<std::u32string> chars;
  std::vector<std::vector<uint8_t>> attrs;

  // None when the text is not a well-formed dump.
  static std::optional<ScreenDump> Parse(std::string_view text);

  // `length` cells from (row, column) on, as UTF-8; the rest of the row when
  // length is -1.
  std::string Text(int row, int column, int length = -1) const;
  char32_t Char(int row, int column) const { return chars.at(row - 1).at(column - 1); }
  uint8_t Attr(int row, int column) const { return attrs.at(row - 1).at(column - 1); }
};

struct RunOptions {
  std::string program;  // a program ProgramPath finds, or a host path with a "/"
  std::vector<std::string> arguments;
  std::string drives = "C=%ROOT%";       // QELDRIVES
  std::vector<std::string> environment;  // further NAME=value; %ROOT% is expanded
  std::string currentFolder;             // below the machine's root
  std::string input;                     // standard input (a pipe)
  // When not 0, the program and everything it started are killed after this
  // many seconds (times QEL_TEST_TIMEOUT_SCALE, which a slow sanitizer build
  // sets), and the result says so: no test waits for a hung program. Tests
  // that expect an end at once set a second.
  int timeoutSeconds = 120;
  // When not 0, the program itself (not what it started) gets SIGTERM this
  // many milliseconds after its start, as from a user's kill.
  int terminateAfterMs = 0;
  // When set, asked every millisecond while the program runs: once it says
  // true, the program gets `terminateSignal` (SIGKILL, say; 0 is SIGTERM).
  std::function<bool()> terminateWhen;
  int terminateSignal = 0;
  // The program and every process it started, all frozen first, then get
  // SIGKILL together, as a power cut ends them: this many milliseconds
  // after the start, or as soon as the host file `killAllWhen` exists.
  int killAllAfterMs = 0;
  std::string killAllWhen;
};

struct RunResult {
  int exitStatus = -1;  // -1 when the program did not exit by itself
  int signal = 0;       // the signal that ended it, if one did
  bool timedOut = false;
  bool killedAll = false;  // by killAllAfterMs or killAllWhen
  std::string output;      // standard output
  std::string errors;      // standard error
  std::optional<ScreenDump> screen;
};

// Freezes the process and everything it started (its descendants, whatever
// their session), then kills them all with SIGKILL.
void KillProcessTree(pid_t root);

// The host path of a built program or, failing that, of a test program,
// probe or test child: build/bin and build/tests/bin, unless QEL_BIN_DIR and
// QEL_TEST_BIN_DIR name others.
std::string ProgramPath(const std::string& program);
// The two folders.
std::string ProgramsFolder();
std::string TestProgramsFolder();

// QEL_TEST_TIMEOUT_SCALE (default 1): a sanitizer build runs several times
// slower, and the bounds that catch a hung program grow with it.
int TimeoutScale();

// Runs the program with only QELDRIVES, QELSCREEN, the given variables and
// the sanitizers' settings in its environment, and waits for it to end.
RunResult RunProgram(const TempMachine& machine, const RunOptions& options);
RunResult RunProgram(const TempMachine& machine, const std::string& program,
                     const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {});

// Machine options with these host variables.
MachineOptions WithEnvironment(std::vector<std::string> environment);

}  // namespace qeltest
