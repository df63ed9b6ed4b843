// Running child programs: a DOS program path and a DOS command tail, run
// either in an output window below the caller's screen (on a
// pseudo-terminal whose output the window writer draws, the keys typed
// going to the child) or on the whole screen (the real terminal handed
// over), and the exit word of the last child that ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_string.h"
#include "platform/screen.h"

namespace dos {

// A command tail as DOS keeps it: at most 126 characters.
using CommandTail = DosString<126>;

// Exit words: the exit code in the low byte, how the child ended in the high.
inline constexpr uint16_t kEndedNormally = 0x0000;
inline constexpr uint16_t kEndedByCtrlC = 0x0100;
inline constexpr uint16_t kEndedByCriticalError = 0x0200;

struct OutputWindow {
  Rect rect{1, 1, 80, 25};
  uint8_t attr = 0x07;
};

// Everything a start needs, taken when it is prepared: a caller may swap
// its memory out between preparing and running.
struct ChildStart {
  ErrorCode error = kNoError;  // the start cannot be made: 2, 3, 5 or 11
  std::string program;         // as asked: the DOS path and the command tail
  std::string tail;
  std::string hostProgram;
  std::vector<std::string> arguments;    // as the child's argv, its program first
  std::vector<std::string> environment;  // the current environment, in host form
  // The current DOS directory, which the child starts in, and its host
  // folder. A directory that leads outside every drive cannot be started
  // in (3): the child would find no DOS directory of its own there.
  std::string dosDirectory;
  std::string hostDirectory;
  std::optional<OutputWindow> window;  // none: the whole screen
};

// The host variable that hands a platform child the DOS directory its parent
// gave it, which it starts in when it names the folder it was started in
// (the host resolves the links on the way, so the folder alone could not
// tell a drive's link from what it leads to).
inline constexpr const char* kHandedDirectoryVariable = "QELCWD";

// Prepares running `program` with `tail`, split into arguments as a DOS C
// runtime splits it. The file must exist (2; 3 when a directory on its way
// does not), be a regular file the host may execute (5) and look like a
// program (11).
ChildStart PrepareChild(std::string_view program, std::string_view tail);
// Prepares a batch file (any readable file) run as a POSIX shell script:
// /bin/sh FILE ARGS, the arguments split from the tail.
ChildStart PrepareBatchFile(std::string_view batchFile, std::string_view tail);

// The arguments of a command tail: separated by blanks and tabs, double
// quotes grouping (and removed); nothing else is special.
std::vector<std::string> SplitCommandTail(std::string_view tail);
// An argument (a path, say) as a command tail holds it so that the split
// gives it back whole: in double quotes when it holds a blank or a tab.
std::string TailArgument(std::string_view argument);

struct ChildOutcome {
  ErrorCode error = kNoError;  // 0: the child ran and ended
  uint16_t exitWord = 0;
  // The number of the host signal that ended it (2 for Ctrl-C, 9, 15, ...),
  // which the exit word cannot tell apart; 0 when it ended by itself.
  uint8_t signal = 0;
  // A child in the output window: what the window showed, every row that
  // scrolled out and then the window's own, top first (code page 437,
  // trailing blanks and blank rows at the bottom left out; at most the last
  // kKeptWindowLines).
  std::vector<std::string> windowLines{};
};

inline constexpr std::size_t kKeptWindowLines = 1000;

class Programs {
 public:
  virtual ~Programs() = default;
  // Starts the child and waits for it to end.
  virtual ChildOutcome Run(const ChildStart& start) = 0;
};

// The programs service in use.
Programs& ThePrograms();
// Installs another one (a test double); nullptr puts the host's back.
void SetPrograms(Programs* programs);

// Runs a prepared child through the service in use: 0 when it ran (its exit
// word is kept), else the DOS error code of the failed start.
ErrorCode Exec(const ChildStart& start);

// The exit word of the last child that ended; kept until the next one ends.
uint16_t LastExitWord();
// The signal that ended it, 0 when it ended by itself.
uint8_t LastEndSignal();
// What its output window showed (ChildOutcome::windowLines).
const std::vector<std::string>& LastWindowLines();

}  // namespace dos
