// COMMAND.COM as COMSPEC names it: /C and a command line, run without a
// shell ever interpreting the line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "tests/testkit/run_program.h"

namespace {

using qeltest::RunResult;

// Each test gets a machine of its own holding a program and a batch file, both of which show the
// arguments that reached them.
class InterpreterTest : public ::testing::Test {
 protected:
  InterpreterTest() {
    // Prints each argument in brackets; ends with the exit code in $EXIT.
    machine.WriteFile("ARGS.EXE",
                      "#!/bin/sh\nfor a; do printf '[%s]' \"$a\"; done; echo\nexit ${EXIT:-0}\n");
    // The host starts ARGS.EXE directly by its #! line, which needs the execute bit; the batch
    // file is read by a shell and is given none here.
    chmod(machine.Host("ARGS.EXE").c_str(), 0755);
    machine.WriteFile("RUN.BAT", "echo \"bat [$1] [$2] in $(basename \"$PWD\")\"\nexit 7\n");
  }
  RunResult Command(std::vector<std::string> arguments, std::vector<std::string> environment = {}) {
    return qeltest::RunProgram(machine, "COMMAND.COM", arguments, environment);
  }
  qeltest::TempMachine machine;
};

TEST_F(InterpreterTest, TheLineReachesTheProgramAsText) {
  // Every argument holds something a shell would act on. If one saw the line, "|" would start a
  // pipe and ">out" would leave a file; "x y" must also stay a single argument.
  RunResult result = Command({"/C", "ARGS.EXE", "a;b", "|", "$(id)", "`id`", "x y", "&&", ">out"});
  EXPECT_EQ(result.output, "[a;b][|][$(id)][`id`][x y][&&][>out]\n");
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(machine.Exists("out"));
}

TEST_F(InterpreterTest, ABatchFileIsAShellScriptAndItsExitCodeIsTheInterpreters) {
  // The switch and the path are in lower case on purpose. $HOME is a parameter's text, which the
  // script's shell does not expand again, so it is printed as it stands.
  RunResult result = Command({"/c", "c:\\run.bat", "one; two", "$HOME"});
  // The script runs in the machine's root, whose last path component is what basename prints.
  EXPECT_EQ(result.output, "bat [one; two] [$HOME] in " +
                               machine.root().substr(machine.root().rfind('/') + 1) + "\n");
  EXPECT_EQ(result.exitStatus, 7);
  EXPECT_EQ(Command({"/C", "ARGS.EXE"}, {"EXIT=9"}).exitStatus, 9);
}

TEST_F(InterpreterTest, FindsTheProgramAlongPathAndTriesTheExtensions) {
  machine.MakeFolder("TOOLS");
  machine.WriteFile("TOOLS/TOOL.BAT", "echo tool \"$1\"\n");
  // TOOL has no extension and is not in the current folder: it is found as TOOL.BAT in the folder
  // PATH names.
  EXPECT_EQ(Command({"/C", "TOOL", "x"}, {"PATH=%ROOT%/TOOLS"}).output, "tool x\n");
  // The command may follow /C without a space.
  EXPECT_EQ(Command({"/CARGS.EXE", "glued"}).output, "[glued]\n");
}

TEST_F(InterpreterTest, WhatCannotRunIsSaidAndEndsWithOne) {
  // Executable, but neither a binary nor a #! script, so the host refuses to start it. It must be
  // reported, not tried as a shell script.
  machine.WriteFile("TEXT.EXE", "no program\n");
  chmod(machine.Host("TEXT.EXE").c_str(), 0755);
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"/C", "MISSING.EXE"}, "Bad command or file name\n"},
      {{"/C", "TEXT.EXE"}, "Bad format\n"},
      {{"ARGS.EXE"}, "Usage: COMMAND /C command [parameters]\n"},
      {{}, "Usage: COMMAND /C command [parameters]\n"},
  };
  for (const auto& c : cases) {
    RunResult result = Command(c.arguments);
    EXPECT_EQ(result.errors, c.message);
    EXPECT_EQ(result.exitStatus, 1);
  }
  // /C with no command is a success, unlike a command line without /C, which gets the usage text
  // and 1.
  EXPECT_EQ(Command({"/C"}).exitStatus, 0) << "nothing to run";
}

TEST_F(InterpreterTest, AProgramEndedByASignalEndsTheInterpreterAlike) {
  // $$ is the script's own process number, so the program ends itself by the signal.
  machine.WriteFile("INT.EXE", "#!/bin/sh\nkill -INT $$\n");
  chmod(machine.Host("INT.EXE").c_str(), 0755);
  RunResult result = Command({"/C", "INT.EXE"});
  EXPECT_EQ(result.signal, SIGINT);
}

// Any other signal too, so that whoever started the interpreter can tell
// SIGKILL from SIGTERM; either way it ends as every end does, its QELSCREEN
// dump written first.
TEST_F(InterpreterTest, AProgramKilledEndsTheInterpreterBySameSignalAfterItsDump) {
  for (int signal : {SIGKILL, SIGTERM}) {
    // The signal goes in by number: SIGKILL gives "kill -9 $$".
    machine.WriteFile("KILLED.EXE", "#!/bin/sh\nkill -" + std::to_string(signal) + " $$\n");
    chmod(machine.Host("KILLED.EXE").c_str(), 0755);
    RunResult result = Command({"/C", "KILLED.EXE"});
    EXPECT_EQ(result.signal, signal);
    EXPECT_TRUE(result.screen) << "no QELSCREEN dump";
  }
}

}  // namespace
