// LHA.EXE: creates, updates and extracts LZH archives.
#include "archivers/extract.h"
#include "archivers/lzh/lzh_engine.h"
#include "archivers/pack.h"
#include "archivers/program.h"
#include "archivers/work_queue.h"

namespace qel::archivers {
namespace {

enum Command { kExtract, kMove, kUpdate };
enum Switch { kNoQuery, kRecurse, kPaths, kAnyAttributes, kWorkDirectory, kStore, kMethod5 };

constexpr CommandSpec kCommands[] = {
    {kExtract, "x", "extract the files with their directories"},
    {kMove, "m", "move the files into the archive: delete each once it is in"},
    {kUpdate, "u", "add new and changed files, keep the other members"},
};

constexpr SwitchSpec kSwitches[] = {
    {kNoQuery, "m+", SwitchForm::kFlag, "", "no questions (there are none to ask)"},
    {kRecurse, "r+", SwitchForm::kFlag, "", "search the sub-directories too"},
    {kPaths, "x+", SwitchForm::kFlag, "", "store the files' directories"},
    {kAnyAttributes, "a+", SwitchForm::kFlag, "", "include hidden and system files"},
    {kWorkDirectory, "w", SwitchForm::kValue, "", "build the new archive in this directory"},
    {kStore, "z", SwitchForm::kFlag, "", "store only, no compression"},
    {kMethod5, "o5", SwitchForm::kFlag, "", "-lh5- with the most thorough match search"},
};

Failure Run(const CommandLine& line, Report& report) {
  if (line.operands.empty()) {
    report.Fail(Failure::kBadCommandLine, "No archive named");
    return report.worst();
  }
  std::string archive = ArchiveName(line.operands[0], ".LZH");
  lzh::LzhEngine engine;
  if (*line.command == kExtract) {
    if (line.operands.size() != 1) {
      report.Fail(Failure::kBadCommandLine, "One archive at a time");
      return report.worst();
    }
    // As LHA does without /c: a file on the disk is replaced only by a newer one.
    ExtractRequest request{.archive = archive, .usePaths = true, .onlyNewer = true};
    request.threads = WorkerThreads();
    return Extract(engine, request, report);
  }
  PackRequest request;
  request.archive = archive;
  request.specs.assign(line.operands.begin() + 1, line.operands.end());
  request.move = *line.command == kMove;
  request.update = *line.command == kUpdate;
  request.sources.recurse = line.Has(kRecurse);
  request.sources.storePaths = line.Has(kPaths);
  request.sources.hidden = request.sources.system = line.Has(kAnyAttributes);
  request.sources.readOnly = true;
  if (const std::string* work = line.Value(kWorkDirectory)) request.temporaryDirectory = *work;
  request.settings.level = line.Has(kStore)     ? kStoreOnly
                           : line.Has(kMethod5) ? kMaximum
                                                : kDefaultLevel;
  request.settings.threads = WorkerThreads();
  return Pack(engine, request, report);
}

// One code per kind of failure.
constexpr ExitCodes kExitCodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

constexpr ProgramSpec kProgram = {
    {"LHA", "LHA command [/switches] archive[.LZH] [files...]", kCommands, kSwitches},
    "LHA  creates, updates and extracts LZH archives",
    kExitCodes,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::RunArchiver(argc, argv, qel::archivers::kProgram);
}
