// The new archive is built under a temporary name and only then put in the
// place of the old one, so that a failure at any point leaves the old
// archive whole.
#pragma once

#include <string>
#include <string_view>

#include "archivers/engine.h"

namespace qel::archivers {

// A name for a new file in `directory` (DOS form, "" the current one) that
// no file has yet: "~Q3F09A2.001" and so on, the stem a number of this run
// (chosen at random, so that two runs seldom try the same names) plus the
// tag, so that threads asking with different tags never pick the same
// name. Empty when none is free.
std::string UniqueName(std::string_view directory, std::size_t tag = 0);

// Deletes a temporary file when the program ends by any way (a signal
// too), should it still be there: once renamed into place it is not.
void DeleteAtExit(const std::string& path);

// Puts the finished archive `built` in place of `archive`. On another drive
// it is copied next to the archive first (and committed); the old archive,
// if there is one, is renamed aside and deleted only once the new one has
// its name. Whatever fails, `built` is gone afterwards and the old archive
// is whole under its own name.
Outcome ReplaceArchive(const std::string& built, const std::string& archive, bool oldExists);

}  // namespace qel::archivers
