// Running host programs from tests: the built ARCDIR and the real archivers.
#pragma once

#include <string>
#include <vector>

#include "tests/testkit/temp_machine.h"

namespace qeltest {

struct Output {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a shell command line; stdout and stderr are kept apart.
Output RunCommand(const std::string& command);

// True when the program is on PATH.
bool HasProgram(const std::string& name);

// Quotes a host path or word for the shell.
std::string Quoted(const std::string& text);

// ARCDIR with the machine's drives, for a DOS path and switches.
Output RunArcdir(const TempMachine& machine, const std::string& arguments);

// ARCDIR's entry lines, split at TABs (the first "format" line left out).
std::vector<std::vector<std::string>> ArcdirEntries(const std::string& out);

std::vector<std::string> Lines(const std::string& text);
std::vector<std::string> Words(const std::string& line);

}  // namespace qeltest
