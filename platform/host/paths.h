// Resolving DOS paths to host paths through the drive table: components are
// matched without regard to case (an exact match first), "." and ".." are
// resolved at the DOS level, so no path leaves its drive's folder.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/path_text.h"

namespace dos {

struct ResolvedPath {
  DriveNumber drive = kCurrentDrive;  // 1 is A:
  std::vector<std::string> parts;     // components below the drive root, host case
  std::string host;                   // the host path
  bool exists = false;                // the last component exists on the host
  // What stat says of the host path, when `statted`: resolving gives it
  // (a link that leads nowhere exists but has none).
  struct stat info {};
  bool statted = false;
};

// Splits "X:\A\B" into drive and components, relative to the drive's current
// directory. Errors: 15 for a drive that is not mapped, 3 for an empty path.
DosResult<ResolvedPath> ParseDosPath(std::string_view dosPath);

// Resolves every component against the host. A missing directory on the way
// is 3; a missing last component is not an error (exists is false). A path
// named exactly as the host has it costs one look-up; a name not there
// exactly is looked up in its folder's listing (listings.h).
DosResult<ResolvedPath> ResolveDosPath(std::string_view dosPath);

// What a caller expects of the last part of a path: a name about to be
// made is looked up in its folder's listing first, which spares the host a
// look-up that would find nothing (and, in a large folder, would wait for
// the folder while others create names in it).
enum class Lookup { kExisting, kNew };
DosResult<ResolvedPath> ResolveDosPath(std::string_view dosPath, Lookup lookup);

// Resolves the folder of a search pattern and returns the last component (the
// pattern) separately.
DosResult<ResolvedPath> ResolveParent(std::string_view dosPath, std::string& lastComponent);

// What stat says of a resolved path that exists: the stat resolving made,
// or a new one; false when there is none (a link that leads nowhere).
bool StatOf(const ResolvedPath& path, struct stat& info);

// The host path of the entry `name` in the host folder `folder`.
std::string HostChild(const std::string& folder, std::string_view name);

// Names equal without regard to (ASCII) case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Maps an errno value onto a DOS error code.
ErrorCode DosErrorFromErrno(int error);
// The DOS error of a program that could not be started: 2 file not found,
// 3 path not found, 5 access denied, 8 not enough memory, 11 bad format.
ErrorCode DosErrorOfFailedStart(int error);

}  // namespace dos
