// DOS path text: how a path splits into drive, directories and name and
// joins again, its trailing backslash, its letter case, and which host names
// a DOS path can hold. Text alone: nothing here asks the file system (what
// needs it, such as expansion and whether two paths lead to one file, is in
// paths.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_string.h"

namespace dos {

// Drives as DOS numbers them: 1 is A:, 2 is B: and so on; 0 stands for the
// current drive.
using DriveNumber = uint8_t;
inline constexpr DriveNumber kCurrentDrive = 0;
inline constexpr DriveNumber kLastDrive = 26;  // Z:
// What a letter outside A to Z names: a number no drive has.
inline constexpr DriveNumber kNoSuchDrive = 255;

// "C" or "c" gives 3.
DriveNumber DriveOfLetter(char letter);
// 3 gives 'C'.
char LetterOfDrive(DriveNumber drive);
// Whether the path begins with a drive: "C:" or "C:\X".
bool HasDrive(std::string_view path);
// The drive the path begins with, or kCurrentDrive when it names none.
DriveNumber DriveNamedIn(std::string_view path);

// "\" and "/" both separate the parts of a path.
bool IsPathSeparator(char c);

// a-z to A-Z, and the accented small letters of code page 437 (128-165) to
// their capitals.
char DosUpCase(char c);
std::string DosUpper(std::string_view text);

// Appends "\" unless the text is empty or ends in "\" or ":".
std::string AddTrailingBackslash(std::string_view text);
// The path without a final "\", except "\" itself and a root such as
// "C:\", since only roots may keep one when made current or tested.
std::string_view WithoutTrailingBackslash(std::string_view path);
// The same of the path cut to 79 characters first.
PathText TrimTrailingBackslash(std::string_view path);

// What follows the last "\", "/" or ":": "C:\A\B.ZIP" gives "B.ZIP".
std::string_view BaseName(std::string_view path);
// The directory a file lies in, to join names to: "C:\X.ZIP" gives "C:\",
// "C:X.ZIP" gives "C:", "A\B.ZIP" gives "A", "B.ZIP" gives "".
std::string DirectoryOf(std::string_view path);
// "A\B" and "C" give "A\B\C"; an empty directory gives the name alone.
std::string JoinPath(std::string_view directory, std::string_view name);
// "SUB\*.TXT" is the directory "SUB\" and the mask "*.TXT"; a spec without
// a directory has the directory "".
void SplitSpec(std::string_view spec, std::string& directory, std::string& mask);
// The parts between the separators, empty ones left out: "C:\A\\B\" gives
// "C:", "A" and "B".
std::vector<std::string_view> PathParts(std::string_view path);
// The parts with "\" between them: "A" and "B" give "A\B".
std::string JoinParts(const std::vector<std::string>& parts);
// Appends the path's parts to `parts` as DOS resolves them: "." is left out
// and ".." takes away the part before it (at the root, none).
void AppendResolvedParts(std::string_view path, std::vector<std::string>& parts);

// Whether the name (what follows the last separator) holds a ".": "X." has
// an extension, an empty one.
bool HasExtension(std::string_view path);
// What follows the last "." of the name, as written; "" when the name has
// none ("A.B\C" has none).
std::string_view ExtensionOf(std::string_view path);
// A path without a drive or directory part.
bool IsBareFileName(std::string_view path);
// A mask that matches every name: "*.*" or "*".
bool MatchesEverything(std::string_view mask);
// Whether a name matches a DOS mask with "*" and "?", without regard to
// (ASCII) case; "NAME." and "*." match names without an extension.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Whether a host name can be a DOS name: one that no part of a DOS path
// would read as a separator or a drive ("A\B", "C:X"). A name that cannot
// is never handed out as one, since a path built from it would lead to
// another file.
bool IsDosName(std::string_view hostName);

// The path as the DOS services take it (a DosPath) or as a shorter text
// holds it (a PathText); false, and `dosPath` left alone, when it is too
// long: a cut path would name another file.
template <std::size_t Max>
bool ToDosPath(std::string_view path, DosString<Max>& dosPath) {
  if (path.size() > Max) return false;
  dosPath = path;
  return true;
}

}  // namespace dos
