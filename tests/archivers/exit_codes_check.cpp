// A program's exit-code table as the build must judge it: whole, it
// compiles; with a kind left out (LEAVE_OUT) or given twice (TWICE), it
// does not. Checked by compiling, not run.
#include "archivers/failure.h"

namespace qel::archivers {

constexpr ExitCodes kExitCodes = {
    {Failure::kNone, 0},
    {Failure::kSkippedMembers, 1},
    {Failure::kSkippedFiles, 2},
    {Failure::kNothingToDo, 3},
    {Failure::kArchiveMissing, 4},
    {Failure::kDamaged, 5},
    {Failure::kCutShort, 6},
    {Failure::kBadCheck, 7},
    {Failure::kNotMoved, 8},
    {Failure::kArchiveReadOnly, 9},
    {Failure::kCannotWrite, 10},
    {Failure::kDiskFull, 11},
    {Failure::kNoMemory, 12},
#ifndef LEAVE_OUT
    {Failure::kBadCommandLine, 13},
#endif
#ifdef TWICE
    {Failure::kDamaged, 14},
#endif
};

static_assert(kExitCodes[Failure::kCutShort] == 6);

}  // namespace qel::archivers
