// A machine for running QELCFG as a user would: its own copy of the
// program in C:\BIN (so that nothing the build folder holds is found by the
// program search), folders to point settings at, and runs driven by QELKEYS.
#pragma once

#include <string>
#include <vector>

#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_machine.h"

namespace qeltest {

struct EditorRun {
  std::vector<std::string> arguments;
  std::string keys;                      // QELKEYS
  std::vector<std::string> environment;  // further NAME=value
  std::string currentFolder = "WORK";
};

class QelcfgMachine {
 public:
  // C: is the root with BIN, WORK, TMP, PROD, ARC, BAK and TOOLS.
  QelcfgMachine();

  RunResult Run(const EditorRun& run) const;
  // The text of QEL.INI in a folder below the root ("" when there is none).
  std::string Ini(const std::string& folder = "WORK") const;
  void WriteIni(const std::string& text, const std::string& folder = "WORK") const;

  TempMachine machine;
};

// The keys `times` over.
std::string Repeat(const std::string& keys, int times);

// A QELSCREEN row as text, trailing blanks removed.
std::string Row(const ScreenDump& screen, int row);

}  // namespace qeltest
