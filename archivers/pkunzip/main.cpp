// PKUNZIP.EXE: extracts ZIP archives into the current directory.
#include "archivers/extract.h"
#include "archivers/program.h"
#include "archivers/work_queue.h"
#include "archivers/zip/zip_engine.h"

namespace qel::archivers {
namespace {

enum Switch { kDirectories, kNewer };

constexpr SwitchSpec kSwitches[] = {
    {kDirectories, "d", SwitchForm::kFlag, "", "recreate the stored directories"},
    {kNewer, "n", SwitchForm::kFlag, "", "extract only new files and newer ones"},
};

Failure Run(const CommandLine& line, Report& report) {
  if (line.operands.size() != 1) {
    report.Fail(Failure::kBadCommandLine,
                line.operands.empty() ? "No archive named" : "One archive at a time");
    return report.worst();
  }
  ExtractRequest request;
  request.archive = ArchiveName(line.operands[0], ".ZIP");
  request.usePaths = line.Has(kDirectories);
  request.onlyNewer = line.Has(kNewer);
  request.threads = WorkerThreads();
  zip::ZipEngine engine;
  return Extract(engine, request, report);
}

// One code per kind of failure; PKWARE's own where it has one.
constexpr ExitCodes kExitCodes = {0, 1, 8, 11, 9, 3, 51, 2, 52, 53, 54, 50, 4, 10};

constexpr ProgramSpec kProgram = {
    {"PKUNZIP", "PKUNZIP [switches] zipfile[.ZIP]", {}, kSwitches},
    "PKUNZIP  extracts ZIP archives",
    kExitCodes,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::RunArchiver(argc, argv, qel::archivers::kProgram);
}
