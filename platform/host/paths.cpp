#include "platform/host/paths.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/drive_map.h"
#include "platform/host/listings.h"
#include "platform/paths.h"

namespace dos {
namespace {

void AppendHostName(std::string& host, std::string_view name) {
  if (host.empty() || host.back() != '/') host += '/';
  host += name;
}

std::string JoinHost(const std::string& root, const std::vector<std::string>& parts,
                     std::size_t count) {
  std::string host = root;
  for (std::size_t i = 0; i < count; ++i) AppendHostName(host, parts[i]);
  return host;
}

enum class EntryKind { kMissing, kDirectory, kOther };

// What a found entry is; a symbolic link counts as what it points to.
// `info` is what stat says of it, when `statted` (a link that leads
// nowhere has nothing).
EntryKind KindOf(const std::string& path, const struct stat& entry, struct stat& info,
                 bool& statted) {
  if (S_ISLNK(entry.st_mode)) {
    statted = stat(path.c_str(), &info) == 0;
    return statted && S_ISDIR(info.st_mode) ? EntryKind::kDirectory : EntryKind::kOther;
  }
  info = entry;
  statted = true;
  return S_ISDIR(entry.st_mode) ? EntryKind::kDirectory : EntryKind::kOther;
}

// The first of `names` that the host still has in `folder`, which becomes
// `name`: what a listing gives is confirmed, so a name that has gone since
// is never used.
EntryKind FirstThere(const std::string& folder, const std::vector<std::string>& names,
                     std::string& name, struct stat& info, bool& statted) {
  for (const std::string& candidate : names) {
    std::string found = HostChild(folder, candidate);
    struct stat entry;
    if (lstat(found.c_str(), &entry) != 0) continue;
    name = candidate;
    return KindOf(found, entry, info, statted);
  }
  return EntryKind::kMissing;
}

// The host name of `name` inside `folder` (`folderInfo` its stat): the
// exact name when it exists, otherwise the one entry matching without
// regard to case, from the folder's listing; `tryExact` false when the
// exact name is known to be missing.
EntryKind FindEntry(const std::string& folder, const struct stat& folderInfo, std::string& name,
                    bool tryExact, struct stat& info, bool& statted) {
  struct stat entry;
  std::string exact = HostChild(folder, name);
  if (tryExact && lstat(exact.c_str(), &entry) == 0) return KindOf(exact, entry, info, statted);
  return FirstThere(folder, NamesIgnoringCase(folder, folderInfo, name), name, info, statted);
}

bool IsDirectory(const std::string& path, struct stat& info) {
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The last part looked up in its folder's listing alone; false unless the
// folder is there as named and a listing is kept for it.
bool ResolveFromListing(ResolvedPath& path) {
  std::string folder =
      JoinHost(Drives().Get(path.drive)->hostRoot, path.parts, path.parts.size() - 1);
  struct stat folderInfo;
  if (!IsDirectory(folder, folderInfo)) return false;
  auto names = ListedNamesIgnoringCase(folder, folderInfo, path.parts.back());
  if (!names) return false;
  path.exists =
      FirstThere(folder, *names, path.parts.back(), path.info, path.statted) != EntryKind::kMissing;
  path.statted = path.statted && path.exists;
  path.host = HostChild(folder, path.parts.back());
  return true;
}

}  // namespace

std::string HostChild(const std::string& folder, std::string_view name) {
  std::string child = folder;
  AppendHostName(child, name);
  return child;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

DosResult<ResolvedPath> ParseDosPath(std::string_view dosPath) {
  if (dosPath.empty()) return DosResult<ResolvedPath>::Failure(kPathNotFound);
  ResolvedPath result;
  DriveMap& drives = Drives();
  result.drive = drives.Current();
  if (HasDrive(dosPath)) {
    result.drive = DriveNamedIn(dosPath);
    dosPath.remove_prefix(2);
  }
  const Drive* drive = drives.Get(result.drive);
  if (!drive) return DosResult<ResolvedPath>::Failure(kInvalidDrive);
  if (dosPath.empty() || !IsPathSeparator(dosPath.front()))
    AppendResolvedParts(drive->currentDir, result.parts);
  AppendResolvedParts(dosPath, result.parts);
  result.host = JoinHost(drive->hostRoot, result.parts, result.parts.size());
  return result;
}

DosResult<ResolvedPath> ResolveDosPath(std::string_view dosPath) {
  return ResolveDosPath(dosPath, Lookup::kExisting);
}

DosResult<ResolvedPath> ResolveDosPath(std::string_view dosPath, Lookup lookup) {
  DosResult<ResolvedPath> parsed = ParseDosPath(dosPath);
  if (!parsed.ok()) return parsed;
  ResolvedPath& path = parsed.value;
  if (lookup == Lookup::kNew && !path.parts.empty() && ResolveFromListing(path)) return parsed;
  // Most paths name every part exactly as the host has it: one look-up
  // settles them all, where the walk below takes one per part.
  if (!path.parts.empty() && stat(path.host.c_str(), &path.info) == 0) {
    path.exists = path.statted = true;
    return parsed;
  }
  const std::string& root = Drives().Get(path.drive)->hostRoot;
  // Usually the folder is there as named, and only the last part is new
  // or named in another case: the walk starts there.
  std::size_t first = 0;
  std::string folder = root;
  struct stat folderInfo;
  if (path.parts.size() > 1) {
    std::string above = JoinHost(root, path.parts, path.parts.size() - 1);
    if (IsDirectory(above, folderInfo)) {
      first = path.parts.size() - 1;
      folder = std::move(above);
    }
  }
  if (first == 0 && !IsDirectory(root, folderInfo))
    return DosResult<ResolvedPath>::Failure(kDriveNotReady);
  path.exists = path.statted = true;
  path.info = folderInfo;
  bool asNamed = true;  // every part so far exactly as given
  for (std::size_t i = first; i < path.parts.size(); ++i) {
    bool last = i + 1 == path.parts.size();
    std::string& part = path.parts[i];
    std::string given = part;
    EntryKind kind =
        FindEntry(folder, folderInfo, part, !(last && asNamed), path.info, path.statted);
    asNamed = asNamed && part == given;
    if (!last && kind != EntryKind::kDirectory)
      return DosResult<ResolvedPath>::Failure(kPathNotFound);
    if (kind == EntryKind::kMissing) path.exists = path.statted = false;
    folderInfo = path.info;
    AppendHostName(folder, part);
  }
  path.host = folder;
  return parsed;
}

bool StatOf(const ResolvedPath& path, struct stat& info) {
  if (path.statted) {
    info = path.info;
    return true;
  }
  return path.exists && stat(path.host.c_str(), &info) == 0;
}

DosResult<ResolvedPath> ResolveParent(std::string_view dosPath, std::string& lastComponent) {
  std::string folder;
  SplitSpec(dosPath, folder, lastComponent);
  DosResult<ResolvedPath> parent = ResolveDosPath(folder.empty() ? "." : folder);
  struct stat info;
  if (parent.ok() && (!StatOf(parent.value, info) || !S_ISDIR(info.st_mode)))
    return DosResult<ResolvedPath>::Failure(kPathNotFound);
  return parent;
}

namespace {

// The host path with every link resolved, or "" when it cannot be.
std::string RealPath(const std::string& host) {
  char* real = realpath(host.c_str(), nullptr);
  if (!real) return {};
  std::string path = real;
  std::free(real);
  return path;
}

}  // namespace

bool ResolvesInsideDrives(std::string_view directory) {
  auto resolved = ResolveDosPath(directory);
  if (!resolved.ok() || !resolved.value.exists) return false;
  std::string real = RealPath(resolved.value.host);
  if (real.empty()) return false;
  for (DriveNumber number = 1; number <= kLastDrive; ++number) {
    const Drive* drive = Drives().Get(number);
    if (!drive) continue;
    std::string root = RealPath(drive->hostRoot);
    if (!root.empty() && LiesWithin(real, root)) return true;
  }
  return false;
}

ErrorCode DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ENOTEMPTY:
    case EEXIST:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOMEM:
      return kNotEnoughMemory;
    case EBADF:
      return kInvalidHandle;
    case ENOSPC:
      return kWriteFault;
    case EIO:
      return kReadFault;
    case EXDEV:  // a rename between two host file systems
      return kNotSameDevice;
    default:
      return kGeneralFailure;
  }
}

ErrorCode DosErrorOfFailedStart(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kPathNotFound;
    case ENOEXEC:
    case ELIBBAD:
      return kBadFormat;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kNotEnoughMemory;
    default:
      return kAccessDenied;
  }
}

}  // namespace dos
