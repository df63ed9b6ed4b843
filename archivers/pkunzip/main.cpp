// PKUNZIP.EXE: extracts ZIP archives into the current directory.
#include "archivers/program.h"
#include "archivers/zip/zip_engine.h"

namespace qel::archivers {
namespace {

// These ids tie the rows of kSwitches to the lookups in Run, so a new switch needs an id, a row
// and a line in Run.
enum SwitchId { kDirectories, kNewer };

constexpr SwitchSpec kSwitches[] = {
    {kDirectories, "d", SwitchForm::kFlag, "", "recreate the stored directories"},
    {kNewer, "n", SwitchForm::kFlag, "", "extract only new files and newer ones"},
};

Failure Run(const ArchiverCall& call, Report& report) {
  // A second operand, as in "A.ZIP README.TXT", ends the run here with kBadCommandLine, which
  // kExitCodes turns into 10, before an engine is made.
  if (!call.ArchiveAlone(report)) return report.worst();
  ExtractRequest request = call.Extracting();
  request.usePaths = call.line.Has(kDirectories);
  request.onlyNewer = call.line.Has(kNewer);
  zip::ZipEngine engine;
  return Extract(engine, request, report);
}

// PKWARE's own code where it has one.
constexpr ExitCodes kExitCodes = {
    {Failure::kNone, 0},           {Failure::kSkippedMembers, 1},
    {Failure::kSkippedFiles, 8},   {Failure::kNothingToDo, 11},
    {Failure::kArchiveMissing, 9}, {Failure::kDamaged, 3},
    {Failure::kCutShort, 51},      {Failure::kBadCheck, 2},
    {Failure::kNotMoved, 52},      {Failure::kArchiveReadOnly, 53},
    {Failure::kCannotWrite, 54},   {Failure::kDiskFull, 50},
    {Failure::kNoMemory, 4},       {Failure::kBadCommandLine, 10},
};

// The extension goes only to a name that has none: GAMES becomes GAMES.ZIP, GAMES.EXE stays as it
// is.
constexpr ProgramSpec kProgram = {
    {"PKUNZIP", "PKUNZIP [switches] zipfile[.ZIP]", {}, kSwitches},
    "PKUNZIP  extracts ZIP archives",
    ".ZIP",
    kExitCodes,
    Run,
};

}  // namespace
}  // namespace qel::archivers

// ArchiverMain does not return: the exit code leaves through ExitProgram, so there is nothing to
// return here.
int main(int argc, char** argv) {
  qel::archivers::ArchiverMain(argc, argv, qel::archivers::kProgram);
}
