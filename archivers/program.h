// What every archiver's main() does: start the platform as a line-mode DOS
// program, parse the command line against the program's table, check that
// an archive is named, run, and end with the exit code of the gravest
// failure met.
#pragma once

#include <string>
#include <string_view>

#include "archivers/extract.h"
#include "archivers/failure.h"
#include "archivers/pack.h"
#include "archivers/switches.h"
#include "platform/dos_string.h"

namespace qel::archivers {

// What ArchiverMain hands a program's Run: the parsed command line, which
// names an archive.
struct ArchiverCall {
  const ParsedLine& line;
  std::string archive;  // the first operand, with the default extension when it has none

  // The requests with what every program sets alike: the archive, the files
  // named after it, the worker threads.
  PackRequest Packing() const;
  ExtractRequest Extracting() const;
  // An extraction takes the archive alone: false, after the message, when
  // more is named.
  bool ArchiveAlone(Report& report, std::string_view message = "One archive at a time") const;
};

struct ProgramSpec {
  Syntax syntax;
  std::string_view banner;     // the first line of every run
  std::string_view extension;  // ".ZIP", for an archive named without one
  ExitCodes exitCodes;
  // Turns the call into a request, and runs it.
  Failure (*run)(const ArchiverCall& call, Report& report);
};

[[noreturn]] void ArchiverMain(int argc, char** argv, const ProgramSpec& spec);

// The DOS path of an archive named on the command line: the default
// extension is added when the name has none.
std::string ArchiveName(std::string_view operand, std::string_view extension);

// The archive's path as the DOS services take it. False (reported as a bad
// command line, before anything is touched) when it is too long, or holds
// wildcards, which would name some other file or none.
bool ArchivePathOf(const std::string& archive, dos::DosPath& path, Report& report);

// Whether `path` is the archive itself, however its name reaches it
// (another drive on the same folder); asked of the platform only for a
// file of the archive's name, the only one that can be it.
bool IsTheArchive(std::string_view path, std::string_view archive);

}  // namespace qel::archivers
