// Member names and file paths in DOS form: "\" separates components, names
// compare without regard to case.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_string.h"

namespace qel::archivers {

// Why a member's name may not be extracted ("a \"..\" component", "a
// drive", ...), or empty when it may: no name from an archive reaches
// outside the directory it is extracted into.
std::string UnsafeNameReason(std::string_view name);

// The name a file is stored under: "\" separators, no drive, no leading
// "\", no "." or ".." components.
std::string StoredNameOf(std::string_view dosPath);

// "SUB\*.TXT" is the directory "SUB\" and the mask "*.TXT"; a spec without
// a directory has the directory "".
void SplitSpec(std::string_view spec, std::string& directory, std::string& mask);

// What follows the last "\", "/" or ":".
std::string_view BaseName(std::string_view name);
// What comes before the last "\" or "/", "" when there is none.
std::string_view ParentOf(std::string_view name);
// The directory a file lies in, to join names to: "C:\X.ZIP" gives "C:\",
// "C:X.ZIP" gives "C:", "A\B.ZIP" gives "A", "B.ZIP" gives "".
std::string DirectoryOf(std::string_view path);
// "A\B" and "C" give "A\B\C"; an empty directory gives the name alone.
std::string JoinPath(std::string_view directory, std::string_view name);

// The full path with "." and ".." resolved, in upper case, for telling
// whether two paths name the same file.
std::string CanonicalPath(std::string_view path);

// EXE, COM and BAT files are programs to DOS.
bool HasProgramExtension(std::string_view name);

// A mask that matches every name: "*.*" or "*".
bool MatchesEverything(std::string_view mask);

// The path as the DOS services take it; false when it is too long for them
// (a cut path would name another file).
bool ToDosPath(std::string_view path, dos::DosPath& dosPath);

}  // namespace qel::archivers
