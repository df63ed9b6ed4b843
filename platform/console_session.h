// Inside the platform: the screen, keyboard and terminal of a program run.
#pragma once

#include <string>
#include <vector>

namespace dos::detail {

// Sets the console up from the host variables (QELSCREEN, QELKEYS) and, with
// `useTerminal`, takes over the terminal when standard input and output are
// one. Registers, once, the exit handler that ends the console: the
// QELSCREEN dump, the terminal given back or the final screen printed.
// A line-mode program (`lines`) never takes the terminal over and, at its
// end, writes only the dump: its text is on standard output already.
// Returns an error message, or "".
std::string StartConsole(const std::vector<std::string>& environment, bool useTerminal, bool lines);

// SIGTERM and SIGHUP end the program as a fatal error does: exit handlers,
// status 255. Ctrl-C (SIGINT) ends a program with `interruptEnds` (a
// line-mode one) the same way, except that it then ends by SIGINT itself;
// any other ignores it. SIGPIPE is ignored; a resized terminal is repainted.
// Makes the calling thread the program's thread (see startup.h), so it is
// called before any other thread exists.
void InstallSignalHandlers(bool interruptEnds = false);

}  // namespace dos::detail
