// Path operations the programs share: the program search, full-path
// expansion, directory and file tests, and DOS upper-casing.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_string.h"

namespace dos {

// a-z to A-Z, and the accented small letters of code page 437 (128-165) to
// their capitals.
char DosUpCase(char c);
std::string DosUpper(std::string_view text);

// Appends "\" unless the text is empty or ends in "\" or ":".
std::string AddTrailingBackslash(std::string_view text);

// The current drive and directory, such as "C:\WORK" or "C:\".
std::string CurrentDirectoryText();
// Makes a directory current, selecting its drive too; false on failure.
bool SetCurrentDirectoryAndDrive(std::string_view directory);

// "C:\..." taken unchanged; "C:X" gets the current directory of C: in front;
// "\X" gets the current drive; anything else the current drive and directory.
// Nothing is upper-cased (but the drive letter) and "." and ".." stay.
PathText ExpandPath(std::string_view path);

// True when the directory can be made current; the current drive and
// directories are left as they were.
bool DirectoryExists(std::string_view directory);
// True for a file that is not a directory or volume label.
bool FileExists(std::string_view path);

// True when two directory texts name one folder as the platform resolves
// them: "." and ".." parts, either separator, doubled separators, letter case,
// and two drives or links leading to the same folder make no difference.
// (Built on the drive table, in host_paths.cpp.)
bool SameDirectory(std::string_view a, std::string_view b);

// True when the directory exists and, its links followed, lies in the
// folder of a mapped drive: a child started there stands on a DOS drive. A
// link to a folder that no drive maps leads outside every drive, where no
// DOS program may work. (In host_paths.cpp.)
bool ResolvesInsideDrives(std::string_view directory);

// The name itself, then the running program's directory, then each PATH
// directory. The result is the name as found (bare when found as given,
// otherwise directory + name); empty when nothing is found. Directories never
// count as hits.
PathText LocateFile(std::string_view name);

// The DOS directory of the running program, with a trailing "\".
std::string ProgramDirectory();

}  // namespace dos
