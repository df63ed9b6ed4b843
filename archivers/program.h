// What every archiver's main() does: start the platform as a line-mode DOS
// program, parse the command line against the program's table, run, and
// end with the exit code of the gravest failure met.
#pragma once

#include "archivers/failure.h"
#include "archivers/switches.h"
#include "platform/dos_string.h"

namespace qel::archivers {

struct ProgramSpec {
  Syntax syntax;
  std::string_view banner;  // the first line of every run
  ExitCodes exitCodes;
  // Turns the parsed command line into a run, and runs it.
  Failure (*run)(const CommandLine& line, Report& report);
};

[[noreturn]] void RunArchiver(int argc, char** argv, const ProgramSpec& spec);

// The DOS path of an archive named on the command line: the default
// extension is added when the name has none.
std::string ArchiveName(std::string_view operand, std::string_view extension);

// The archive's path as the DOS services take it. False (reported as a bad
// command line, before anything is touched) when it is too long, or holds
// wildcards, which would name some other file or none.
bool ArchivePathOf(const std::string& archive, dos::DosPath& path, Report& report);

}  // namespace qel::archivers
