#include "tests/editor/qelcfg_machine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qeltest {

namespace fs = std::filesystem;

QelcfgMachine::QelcfgMachine()
    : machine(MachineOptions{.folders = {"WORK", "TMP", "PROD", "ARC", "BAK", "TOOLS"},
                             .currentFolder = "WORK",
                             .programFolder = "BIN"}) {
  fs::copy_file(ProgramPath("QELCFG"), machine.Host("BIN/QELCFG"));
}

RunResult QelcfgMachine::Run(const EditorRun& run) const {
  RunOptions options;
  options.program = machine.Host("BIN/QELCFG");
  options.arguments = run.arguments;
  options.environment = run.environment;
  options.environment.push_back("QELKEYS=" + run.keys);
  options.currentFolder = run.currentFolder;
  RunResult result = RunProgram(machine, options);
  EXPECT_TRUE(result.screen) << "no QELSCREEN dump";
  return result;
}

std::string QelcfgMachine::Ini(const std::string& folder) const {
  std::string path = folder.empty() ? "QEL.INI" : folder + "/QEL.INI";
  return machine.Exists(path) ? machine.ReadFile(path) : "";
}

void QelcfgMachine::WriteIni(const std::string& text, const std::string& folder) const {
  machine.WriteFile(folder.empty() ? "QEL.INI" : folder + "/QEL.INI", text);
}

std::string Repeat(const std::string& keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

std::string Row(const ScreenDump& screen, int row) {
  std::string text = screen.Text(row, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace qeltest
