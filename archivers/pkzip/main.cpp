// PKZIP.EXE: creates and updates ZIP archives.
#include "archivers/program.h"
#include "archivers/zip/zip_engine.h"

namespace qel::archivers {
namespace {

// The last five ids are read by LevelOf, the others by Run.
enum SwitchId {
  kMove,
  kMoveUpdate,
  kPaths,
  kRecurse,
  kInclude,
  kTemporary,
  kStore,
  kSuperFast,
  kFast,
  kNormal,
  kMaximumLevel
};

constexpr SwitchSpec kSwitches[] = {
    {kMove, "m", SwitchForm::kFlag, "",
     "move the files into the archive: delete each once it is in"},
    {kMoveUpdate, "mu", SwitchForm::kFlag, "", "move new and changed files only (update)"},
    {kPaths, "p", SwitchForm::kFlag, "", "store the files' paths"},
    {kRecurse, "r", SwitchForm::kFlag, "", "search the sub-directories too"},
    {kInclude, "w", SwitchForm::kLetters, "HSR",
     "include hidden (H), system (S) and read-only (R) files"},
    {kTemporary, "b", SwitchForm::kValue, "", "build the new archive in this directory"},
    {kStore, "e0", SwitchForm::kFlag, "", "store only, no compression"},
    {kSuperFast, "es", SwitchForm::kFlag, "", "compress super fast"},
    {kFast, "ef", SwitchForm::kFlag, "", "compress fast"},
    {kNormal, "en", SwitchForm::kFlag, "", "compress normally (the default)"},
    {kMaximumLevel, "ex", SwitchForm::kFlag, "", "compress to the maximum"},
};

// Goes through the switches in the order the line holds them, so the last level switch wins:
// kMaximumLevel followed by kStore gives kStoreOnly. Other ids leave the level alone, and with no
// level switch it stays kDefaultLevel.
int LevelOf(const ParsedLine& line) {
  int level = kDefaultLevel;
  for (const ParsedSwitch& used : line.switches) {
    if (used.id == kStore) level = kStoreOnly;
    if (used.id == kSuperFast) level = kFastest;
    if (used.id == kFast) level = 3;
    if (used.id == kNormal) level = kDefaultLevel;
    if (used.id == kMaximumLevel) level = kMaximum;
  }
  return level;
}

Failure Run(const ArchiverCall& call, Report& report) {
  const ParsedLine& line = call.line;
  PackRequest request = call.Packing();
  // "mu" is a switch of its own and sets both move and update. "m" alone leaves update false, so
  // MakePlan writes a file again even when its time and size match the old member.
  request.move = line.Has(kMove) || line.Has(kMoveUpdate);
  request.update = line.Has(kMoveUpdate);
  request.sources.recurse = line.Has(kRecurse);
  request.sources.storePaths = line.Has(kPaths);
  // The pointer is null when the switch was not given, and then all three options are false. With
  // "HS", hidden and system files are taken, while read-only ones are still counted and left out
  // by the Collector.
  const std::string* include = line.Value(kInclude);
  request.sources.hidden = include && include->find('H') != std::string::npos;
  request.sources.system = include && include->find('S') != std::string::npos;
  request.sources.readOnly = include && include->find('R') != std::string::npos;
  // Without this switch the directory stays empty, and Pack builds beside the archive. A directory
  // on another drive makes ReplaceArchive copy the result instead of renaming it.
  if (const std::string* temporary = line.Value(kTemporary))
    request.temporaryDirectory = *temporary;
  request.settings.level = LevelOf(line);
  zip::ZipEngine engine;
  return Pack(engine, request, report);
}

// PKWARE's own code where it has one.
constexpr ExitCodes kExitCodes = {
    {Failure::kNone, 0},
    {Failure::kSkippedMembers, 1},
    {Failure::kSkippedFiles, 18},
    {Failure::kNothingToDo, 12},
    {Failure::kArchiveMissing, 13},
    {Failure::kDamaged, 3},
    {Failure::kCutShort, 2},
    {Failure::kBadCheck, 19},
    {Failure::kNotMoved, 20},
    {Failure::kArchiveReadOnly, 15},
    {Failure::kCannotWrite, 21},
    {Failure::kDiskFull, 14},
    {Failure::kNoMemory, 4},
    {Failure::kBadCommandLine, 16},
};

// The fields follow the order of ProgramSpec. Run is called only after the line has parsed and an
// archive is named.
constexpr ProgramSpec kProgram = {
    {"PKZIP", "PKZIP [switches] zipfile[.ZIP] [files...]", {}, kSwitches},
    "PKZIP  creates and updates ZIP archives",
    ".ZIP",
    kExitCodes,
    Run,
};

}  // namespace
}  // namespace qel::archivers

int main(int argc, char** argv) {
  qel::archivers::ArchiverMain(argc, argv, qel::archivers::kProgram);
}
