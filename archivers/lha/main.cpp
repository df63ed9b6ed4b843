// LHA.EXE: creates, updates and extracts LZH archives.
#include "archivers/lzh/lzh_engine.h"
#include "archivers/program.h"

namespace qel::archivers {
namespace {

enum Command { kExtract, kMove, kUpdate };
// These ids overlap the commands' numbers (kExtract and kNoQuery are both 0), so a command is
// compared with line.command and a switch is asked for through Has or Value.
enum SwitchId { kNoQuery, kRecurse, kPaths, kAnyAttributes, kWorkDirectory, kStore, kMethod5 };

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

Failure Run(const ArchiverCall& call, Report& report) {
  const ParsedLine& line = call.line;
  lzh::LzhEngine engine;
  // Run counts on line.command being set. As it holds a single command, no check for clashing
  // modes is needed here.
  if (*line.command == kExtract) {
    if (!call.ArchiveAlone(report)) return report.worst();
    // As LHA does without /c: a file on the disk is replaced only by a newer one.
    ExtractRequest request = call.Extracting();
    // Extraction restores directories whether or not x+ is given; that switch is looked at only
    // when packing.
    request.usePaths = request.onlyNewer = true;
    return Extract(engine, request, report);
  }
  PackRequest request = call.Packing();
  // For a command other than extract, exactly one of these two comes out true.
  request.move = *line.command == kMove;
  request.update = *line.command == kUpdate;
  request.sources.recurse = line.Has(kRecurse);
  request.sources.storePaths = line.Has(kPaths);
  // One switch lets in both hidden and system files, while read-only files are taken without it.
  request.sources.hidden = request.sources.system = line.Has(kAnyAttributes);
  request.sources.readOnly = true;
  // Value gives a null pointer when the switch is absent, and the directory then stays as Packing
  // set it.
  if (const std::string* work = line.Value(kWorkDirectory)) request.temporaryDirectory = *work;
  // The order settles a clash: z is tested first, so z together with o5 stores the files.
  request.settings.level = line.Has(kStore)     ? kStoreOnly
                           : line.Has(kMethod5) ? kMaximum
                                                : kDefaultLevel;
  return Pack(engine, request, report);
}

constexpr ProgramSpec kProgram = {
    {"LHA", "LHA command [/switches] archive[.LZH] [files...]", kCommands, kSwitches},
    "LHA  creates, updates and extracts LZH archives",
    ".LZH",
    kExitCodesInKindOrder,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::ArchiverMain(argc, argv, qel::archivers::kProgram);
}
