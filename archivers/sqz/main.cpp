// SQZ.EXE: creates, updates and extracts SQZ archives of stored members.
#include "archivers/extract.h"
#include "archivers/pack.h"
#include "archivers/program.h"
#include "archivers/sqz/sqz_engine.h"
#include "archivers/work_queue.h"

namespace qel::archivers {
namespace {

enum Command { kAdd, kUpdate, kExtract };
enum Switch { kSubdirectories, kRelativePaths, kOverwrite };

constexpr CommandSpec kCommands[] = {
    {kAdd, "a", "add the files"},
    {kUpdate, "u", "add new and changed files, keep the other members"},
    {kExtract, "x", "extract the files with their directories"},
};

constexpr SwitchSpec kSwitches[] = {
    {kSubdirectories, "s", SwitchForm::kFlag, "", "the sub-directories too, with their paths"},
    {kRelativePaths, "p0", SwitchForm::kFlag, "", "paths relative to the current directory"},
    {kOverwrite, "o0", SwitchForm::kFlag, "",
     "no questions: a file on the disk is replaced only by a newer one"},
};

Failure Run(const CommandLine& line, Report& report) {
  if (line.operands.empty()) {
    report.Fail(Failure::kBadCommandLine, "No archive named");
    return report.worst();
  }
  std::string archive = ArchiveName(line.operands[0], ".SQZ");
  sqz::SqzFormat format;
  StoredEngine engine(format);
  if (*line.command == kExtract) {
    if (line.operands.size() != 1) {
      report.Fail(Failure::kBadCommandLine, "One archive at a time");
      return report.worst();
    }
    return Extract(
        engine,
        {.archive = archive, .usePaths = true, .onlyNewer = true, .threads = WorkerThreads()},
        report);
  }
  PackRequest request;
  request.archive = archive;
  request.specs.assign(line.operands.begin() + 1, line.operands.end());
  request.update = *line.command == kUpdate;
  request.sources.recurse = request.sources.storePaths = line.Has(kSubdirectories);
  // SQZ takes every file, whatever its attributes.
  request.sources.hidden = request.sources.system = request.sources.readOnly = true;
  request.settings.level = kStoreOnly;
  return Pack(engine, request, report);
}

// One code per kind of failure.
constexpr ExitCodes kExitCodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

constexpr ProgramSpec kProgram = {
    {"SQZ", "SQZ command archive[.SQZ] [/switches] [files...]", kCommands, kSwitches},
    "SQZ  creates, updates and extracts SQZ archives (members stored)",
    kExitCodes,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::RunArchiver(argc, argv, qel::archivers::kProgram);
}
