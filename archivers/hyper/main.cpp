// HYPER.EXE: creates, updates and extracts HYP archives of stored members.
#include "archivers/hyp/hyp_engine.h"
#include "archivers/program.h"

namespace qel::archivers {
namespace {

enum SwitchId { kExtract, kMove, kUpdate, kRecurse, kPaths };

// The modes -x, -m and -u are plain flags like the rest, so the table cannot keep them apart; Run
// does that.
constexpr SwitchSpec kSwitches[] = {
    {kExtract, "x", SwitchForm::kFlag, "", "extract the files"},
    {kMove, "m", SwitchForm::kFlag, "",
     "move the files into the archive: delete each once it is in"},
    {kUpdate, "u", SwitchForm::kFlag, "", "add new and changed files, keep the other members"},
    {kRecurse, "r", SwitchForm::kFlag, "", "search the sub-directories too"},
    {kPaths, "p", SwitchForm::kFlag, "", "store the files' paths, and extract them"},
};

Failure Run(const ArchiverCall& call, Report& report) {
  const ParsedLine& line = call.line;
  // The sum counts the modes given: none makes 0, -x with -m makes 2, and both are refused.
  if (line.Has(kExtract) + line.Has(kMove) + line.Has(kUpdate) != 1) {
    report.Fail(Failure::kBadCommandLine, "Give one of -x, -m and -u");
    return report.worst();
  }
  // Declared before the engine that is built on it, so that it is also destroyed after it.
  hyp::HypFormat format;
  StoredEngine engine(format);
  if (line.Has(kExtract)) {
    if (!call.ArchiveAlone(report)) return report.worst();
    // A file on the disk is replaced only by a newer one.
    ExtractRequest request = call.Extracting();
    request.usePaths = line.Has(kPaths);
    request.onlyNewer = true;
    return Extract(engine, request, report);
  }
  // Only -m or -u gets this far, and the check above lets just one through, so exactly one of move
  // and update is set.
  PackRequest request = call.Packing();
  request.move = line.Has(kMove);
  request.update = line.Has(kUpdate);
  request.sources.recurse = line.Has(kRecurse);
  request.sources.storePaths = line.Has(kPaths);
  // HYPER takes every file, whatever its attributes.
  request.sources.hidden = request.sources.system = request.sources.readOnly = true;
  // Packing has no switch for the level, because the archives this program makes hold stored
  // members only.
  request.settings.level = kStoreOnly;
  return Pack(engine, request, report);
}

// Run is reached through this table, which main hands to ArchiverMain.
constexpr ProgramSpec kProgram = {
    {"HYPER", "HYPER -x|-m|-u [-switches] archive[.HYP] [files...]", {}, kSwitches},
    "HYPER  creates, updates and extracts HYP archives (members stored)",
    ".HYP",
    kExitCodesInKindOrder,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::ArchiverMain(argc, argv, qel::archivers::kProgram);
}
