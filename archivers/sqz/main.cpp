// SQZ.EXE: creates, updates and extracts SQZ archives of stored members.
#include "archivers/program.h"
#include "archivers/sqz/sqz_engine.h"

namespace qel::archivers {
namespace {

// Run compares the parsed command with these ids, and kCommands ties each one to the word typed
// for it.
enum Command { kAdd, kUpdate, kExtract };
enum SwitchId { kSubdirectories, kRelativePaths, kOverwrite };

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

Failure Run(const ArchiverCall& call, Report& report) {
  const ParsedLine& line = call.line;
  // StoredEngine keeps a reference to the format, so the format is declared first and outlives the
  // engine through Pack or Extract.
  sqz::SqzFormat format;
  StoredEngine engine(format);
  if (*line.command == kExtract) {
    if (!call.ArchiveAlone(report)) return report.worst();
    ExtractRequest request = call.Extracting();
    // Both are set for the x command whatever switches were given.
    request.usePaths = request.onlyNewer = true;
    return Extract(engine, request, report);
  }
  PackRequest request = call.Packing();
  // The commands a and u share the rest of this path; this flag is what tells them apart.
  request.update = *line.command == kUpdate;
  // One switch sets both, because files of the same name from two directories could not be told
  // apart by their bare names.
  request.sources.recurse = request.sources.storePaths = line.Has(kSubdirectories);
  // SQZ takes every file, whatever its attributes.
  request.sources.hidden = request.sources.system = request.sources.readOnly = true;
  // The engine takes no notice of the settings, and SqzFormat::Header gives every file the method
  // kStored, so this level agrees with what is written.
  request.settings.level = kStoreOnly;
  return Pack(engine, request, report);
}

constexpr ProgramSpec kProgram = {
    {"SQZ", "SQZ command archive[.SQZ] [/switches] [files...]", kCommands, kSwitches},
    "SQZ  creates, updates and extracts SQZ archives (members stored)",
    ".SQZ",
    kExitCodesInKindOrder,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::ArchiverMain(argc, argv, qel::archivers::kProgram);
}
