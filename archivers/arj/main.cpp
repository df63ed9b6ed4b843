// ARJ.EXE: creates, updates and extracts ARJ archives, with ARJ's own
// command line: a command (x, m, u) first, then switches, the archive and
// the files.
#include "archivers/arj/arj_engine.h"
#include "archivers/extract.h"
#include "archivers/pack.h"
#include "archivers/program.h"
#include "archivers/work_queue.h"

namespace qel::archivers {
namespace {

enum Command { kExtract, kMove, kUpdate };

enum Switch {
  kNoArjSw,
  kYes,
  kAnyAttribute,
  kRecurse,
  kDeleteAdded,
  kWorkDirectory,
  kMethod0,
  kMethod1,
  kMethod2,
  kMethod3,
  kMethod4,
  kMaximumMode,
};

constexpr CommandSpec kCommands[] = {
    {kExtract, "x", "extract the files with their paths"},
    {kMove, "m", "move the files into the archive: delete each once it is in"},
    {kUpdate, "u", "update the archive: add new and changed files only"},
};

constexpr SwitchSpec kSwitches[] = {
    {kNoArjSw, "+", SwitchForm::kFlag, "", "ignore the ARJ_SW variable (ARJ.EXE never reads it)"},
    {kYes, "y", SwitchForm::kFlag, "", "assume yes to every question (ARJ.EXE asks none)"},
    {kAnyAttribute, "a", SwitchForm::kFlag, "", "take hidden and system files too"},
    {kRecurse, "r", SwitchForm::kFlag, "", "search the sub-directories too"},
    {kDeleteAdded, "d", SwitchForm::kFlag, "", "delete the files once they are in the archive"},
    {kWorkDirectory, "w", SwitchForm::kValue, "", "build the new archive in this directory"},
    {kMethod0, "m0", SwitchForm::kFlag, "", "store only, no compression"},
    {kMethod1, "m1", SwitchForm::kFlag, "", "compress best (the default)"},
    {kMethod2, "m2", SwitchForm::kFlag, "", "compress less"},
    {kMethod3, "m3", SwitchForm::kFlag, "", "compress fast"},
    {kMethod4, "m4", SwitchForm::kFlag, "", "compress fastest"},
    {kMaximumMode, "jm", SwitchForm::kFlag, "", "compress to the maximum"},
};

int LevelOf(const CommandLine& line) {
  int level = kDefaultLevel;
  for (const ParsedSwitch& used : line.switches) {
    if (used.id == kMethod0) level = kStoreOnly;
    if (used.id == kMethod1) level = kDefaultLevel;
    if (used.id == kMethod2) level = 4;
    if (used.id == kMethod3) level = 2;
    if (used.id == kMethod4) level = kFastest;
    if (used.id == kMaximumMode) level = kMaximum;
  }
  return level;
}

Failure Run(const CommandLine& line, Report& report) {
  if (line.operands.empty()) {
    report.Fail(Failure::kBadCommandLine, "No archive named");
    return report.worst();
  }
  std::string archive = ArchiveName(line.operands[0], ".ARJ");
  arj::ArjEngine engine;
  if (line.command == kExtract) {
    if (line.operands.size() != 1) {
      report.Fail(Failure::kBadCommandLine, "ARJ.EXE extracts a whole archive: no files to name");
      return report.worst();
    }
    ExtractRequest request;
    request.archive = archive;
    request.usePaths = true;
    request.threads = WorkerThreads();
    return Extract(engine, request, report);
  }
  PackRequest request;
  request.archive = archive;
  request.specs.assign(line.operands.begin() + 1, line.operands.end());
  request.move = line.command == kMove || line.Has(kDeleteAdded);
  request.update = line.command == kUpdate;
  request.sources.recurse = line.Has(kRecurse);
  request.sources.storePaths = true;
  request.sources.hidden = request.sources.system = line.Has(kAnyAttribute);
  request.sources.readOnly = true;
  if (const std::string* work = line.Value(kWorkDirectory)) request.temporaryDirectory = *work;
  request.settings.level = LevelOf(line);
  request.settings.threads = WorkerThreads();
  return Pack(engine, request, report);
}

// One code per kind of failure; ARJ's own where it has one (1 warning,
// 2 fatal error, 3 CRC error, 5 disk full, 6 cannot open, 7 bad command
// line, 8 no memory, 9 not an ARJ archive).
constexpr ExitCodes kExitCodes = {0, 1, 13, 14, 6, 9, 15, 3, 16, 17, 2, 5, 8, 7};

constexpr ProgramSpec kProgram = {
    {"ARJ", "ARJ command [switches] archive[.ARJ] [files...]", kCommands, kSwitches},
    "ARJ  creates, updates and extracts ARJ archives (on Debian's arj)",
    kExitCodes,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::RunArchiver(argc, argv, qel::archivers::kProgram);
}
