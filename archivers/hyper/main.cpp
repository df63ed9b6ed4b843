// HYPER.EXE: creates, updates and extracts HYP archives of stored members.
#include "archivers/extract.h"
#include "archivers/hyp/hyp_engine.h"
#include "archivers/pack.h"
#include "archivers/program.h"
#include "archivers/work_queue.h"

namespace qel::archivers {
namespace {

enum Switch { kExtract, kMove, kUpdate, kRecurse, kPaths };

constexpr SwitchSpec kSwitches[] = {
    {kExtract, "x", SwitchForm::kFlag, "", "extract the files"},
    {kMove, "m", SwitchForm::kFlag, "",
     "move the files into the archive: delete each once it is in"},
    {kUpdate, "u", SwitchForm::kFlag, "", "add new and changed files, keep the other members"},
    {kRecurse, "r", SwitchForm::kFlag, "", "search the sub-directories too"},
    {kPaths, "p", SwitchForm::kFlag, "", "store the files' paths, and extract them"},
};

Failure Run(const CommandLine& line, Report& report) {
  int actions = line.Has(kExtract) + line.Has(kMove) + line.Has(kUpdate);
  if (actions != 1 || line.operands.empty()) {
    report.Fail(Failure::kBadCommandLine,
                actions != 1 ? "Give one of -x, -m and -u" : "No archive named");
    return report.worst();
  }
  std::string archive = ArchiveName(line.operands[0], ".HYP");
  hyp::HypFormat format;
  StoredEngine engine(format);
  if (line.Has(kExtract)) {
    if (line.operands.size() != 1) {
      report.Fail(Failure::kBadCommandLine, "One archive at a time");
      return report.worst();
    }
    // A file on the disk is replaced only by a newer one.
    return Extract(engine,
                   {.archive = archive,
                    .usePaths = line.Has(kPaths),
                    .onlyNewer = true,
                    .threads = WorkerThreads()},
                   report);
  }
  PackRequest request;
  request.archive = archive;
  request.specs.assign(line.operands.begin() + 1, line.operands.end());
  request.move = line.Has(kMove);
  request.update = line.Has(kUpdate);
  request.sources.recurse = line.Has(kRecurse);
  request.sources.storePaths = line.Has(kPaths);
  // HYPER takes every file, whatever its attributes.
  request.sources.hidden = request.sources.system = request.sources.readOnly = true;
  request.settings.level = kStoreOnly;
  return Pack(engine, request, report);
}

// One code per kind of failure.
constexpr ExitCodes kExitCodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

constexpr ProgramSpec kProgram = {
    {"HYPER", "HYPER -x|-m|-u [-switches] archive[.HYP] [files...]", {}, kSwitches},
    "HYPER  creates, updates and extracts HYP archives (members stored)",
    kExitCodes,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::RunArchiver(argc, argv, qel::archivers::kProgram);
}
