// The files an archiver makes under temporary names (fileutil/own_names.h):
// new archives, and extracted files until they are whole. Each is known
// from its making until it is renamed into place or deleted, and whatever
// is known still is deleted when the program ends by any way (a signal
// too), so that a caught end leaves none behind; after SIGKILL only such
// names can remain, never a file cut short under a real name.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace qel::archivers {

// A name for a new file in `directory` (DOS form, "" the current one) that
// no file has yet: "~Q3F09A2.001" and so on, the stem a number of this run
// (chosen at random, so that two runs seldom try the same names) plus the
// tag, so that threads asking with different tags never pick the same
// name. Empty when none is free.
std::string UniqueName(std::string_view directory, std::size_t tag = 0);

// Creates a new file of such a name in `directory` and makes it known, in
// one step that an end of the program cannot come between: the end deletes
// it. `path` is its DOS path.
dos::DosResult<dos::FileHandle> CreateTemporary(std::string_view directory, std::size_t tag,
                                                std::string& path);

// Makes a temporary file known, should it exist when the program ends, or
// forgets it (renamed into place, or deleted).
void DeleteAtExit(const std::string& path);
void ForgetAtExit(const std::string& path);

}  // namespace qel::archivers
