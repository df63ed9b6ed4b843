// ARJ.EXE: creates, updates and extracts ARJ archives, with ARJ's own
// command line: a command (x, m, u) first, then switches, the archive and
// the files.
#include "archivers/arj/arj_engine.h"
#include "archivers/program.h"

namespace qel::archivers {
namespace {

enum Command { kExtract, kMove, kUpdate };

// These ids tie a row of kSwitches to the code that asks for it: Run through Has and Value,
// LevelOf by comparing used.id. A new switch needs an id, a row and a place that acts on it.
enum SwitchId {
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

// The "+" and "y" switches are accepted but change nothing here: neither Run nor LevelOf asks for
// them.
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

// Maps ARJ's methods onto the shared levels 0 to 9. From m1 on the two scales run in opposite
// directions, a higher method meaning less compression: m1 gives 6, m2 gives 4, m3 gives 2 and m4
// gives 1, while m0 stores. With none of these switches the default stays.
int LevelOf(const ParsedLine& line) {
  int level = kDefaultLevel;
  for (const ParsedSwitch& used : line.switches) {
    // No early exit: the last matching entry in line.switches wins, so m1 followed by jm gives 9,
    // and jm followed by m1 gives 6.
    if (used.id == kMethod0) level = kStoreOnly;
    if (used.id == kMethod1) level = kDefaultLevel;
    if (used.id == kMethod2) level = 4;
    if (used.id == kMethod3) level = 2;
    if (used.id == kMethod4) level = kFastest;
    if (used.id == kMaximumMode) level = kMaximum;
  }
  return level;
}

// Turns the parsed line into a request for the shared Extract or Pack, and returns the kind of
// failure that kExitCodes pairs with an exit code.
Failure Run(const ArchiverCall& call, Report& report) {
  const ParsedLine& line = call.line;
  arj::ArjEngine engine;
  if (line.command == kExtract) {
    if (!call.ArchiveAlone(report, "ARJ.EXE extracts a whole archive: no files to name"))
      return report.worst();
    ExtractRequest request = call.Extracting();
    request.usePaths = true;
    return Extract(engine, request, report);
  }
  PackRequest request = call.Packing();
  // The m command and the d switch ask for the same thing, so u with d both updates and moves.
  request.move = line.command == kMove || line.Has(kDeleteAdded);
  request.update = line.command == kUpdate;
  request.sources.recurse = line.Has(kRecurse);
  request.sources.storePaths = true;
  request.sources.hidden = request.sources.system = line.Has(kAnyAttribute);
  // Read-only files are taken whatever the switches say; hidden and system files need "a".
  request.sources.readOnly = true;
  // Without "w" the pointer is null and the directory set by call.Packing() stands.
  if (const std::string* work = line.Value(kWorkDirectory)) request.temporaryDirectory = *work;
  request.settings.level = LevelOf(line);
  return Pack(engine, request, report);
}

// One code per kind of failure; ARJ's own where it has one (1 warning,
// 2 fatal error, 3 CRC error, 5 disk full, 6 cannot open, 7 bad command
// line, 8 no memory, 9 not an ARJ archive).
constexpr ExitCodes kExitCodes = {
    {Failure::kNone, 0},           {Failure::kSkippedMembers, 1},
    {Failure::kSkippedFiles, 13},  {Failure::kNothingToDo, 14},
    {Failure::kArchiveMissing, 6}, {Failure::kDamaged, 9},
    {Failure::kCutShort, 15},      {Failure::kBadCheck, 3},
    {Failure::kNotMoved, 16},      {Failure::kArchiveReadOnly, 17},
    {Failure::kCannotWrite, 2},    {Failure::kDiskFull, 5},
    {Failure::kNoMemory, 8},       {Failure::kBadCommandLine, 7},
};

constexpr ProgramSpec kProgram = {
    {"ARJ", "ARJ command [switches] archive[.ARJ] [files...]", kCommands, kSwitches},
    "ARJ  creates, updates and extracts ARJ archives (on Debian's arj)",
    ".ARJ",
    kExitCodes,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::ArchiverMain(argc, argv, qel::archivers::kProgram);
}
