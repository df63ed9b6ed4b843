#include "platform/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/drive_map.h"
#include "platform/paths.h"

namespace dos {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string JoinHost(const std::string& root, const std::vector<std::string>& parts,
                     std::size_t count) {
  std::string host = root;
  for (std::size_t i = 0; i < count; ++i) {
    if (host.empty() || host.back() != '/') host += '/';
    host += parts[i];
  }
  return host;
}

void AppendComponents(std::string_view text, std::vector<std::string>& parts) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    std::string_view part = text.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
}

enum class EntryKind { kMissing, kDirectory, kOther };

// What a found entry is; a symbolic link counts as what it points to.
EntryKind KindOf(const std::string& path, const struct stat& info) {
  struct stat target;
  if (S_ISLNK(info.st_mode))
    return stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode) ? EntryKind::kDirectory
                                                                       : EntryKind::kOther;
  return S_ISDIR(info.st_mode) ? EntryKind::kDirectory : EntryKind::kOther;
}

// The host name of `name` inside `folder`: the exact name when it exists,
// otherwise the one entry matching without regard to case. One call to the
// host when the name is exact.
EntryKind FindEntry(const std::string& folder, std::string& name) {
  struct stat info;
  std::string exact = folder + (folder.back() == '/' ? "" : "/") + name;
  if (lstat(exact.c_str(), &info) == 0) return KindOf(exact, info);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return EntryKind::kMissing;
  EntryKind kind = EntryKind::kMissing;
  while (dirent* entry = readdir(dir)) {
    if (!SameIgnoringCase(entry->d_name, name)) continue;
    name = entry->d_name;
    std::string found = folder + (folder.back() == '/' ? "" : "/") + name;
    if (entry->d_type == DT_DIR)
      kind = EntryKind::kDirectory;
    else if (entry->d_type == DT_REG)
      kind = EntryKind::kOther;
    else
      kind = lstat(found.c_str(), &info) == 0 ? KindOf(found, info) : EntryKind::kOther;
    break;
  }
  closedir(dir);
  return kind;
}

bool IsHostDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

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
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    result.drive = std::toupper(static_cast<unsigned char>(dosPath[0])) - 'A';
    dosPath.remove_prefix(2);
  }
  const Drive* drive = drives.Get(result.drive);
  if (!drive) return DosResult<ResolvedPath>::Failure(kInvalidDrive);
  if (dosPath.empty() || !IsSeparator(dosPath.front()))
    AppendComponents(drive->currentDir, result.parts);
  AppendComponents(dosPath, result.parts);
  result.host = JoinHost(drive->hostRoot, result.parts, result.parts.size());
  return result;
}

DosResult<ResolvedPath> ResolveDosPath(std::string_view dosPath) {
  DosResult<ResolvedPath> parsed = ParseDosPath(dosPath);
  if (!parsed.ok()) return parsed;
  ResolvedPath& path = parsed.value;
  // Most paths name every part exactly as the host has it: one look-up
  // settles them all, where the walk below takes one per part.
  struct stat info;
  if (!path.parts.empty() && stat(path.host.c_str(), &info) == 0) {
    path.exists = true;
    return parsed;
  }
  const Drive* drive = Drives().Get(path.drive);
  if (!IsHostDirectory(drive->hostRoot)) return DosResult<ResolvedPath>::Failure(kDriveNotReady);
  std::string folder = drive->hostRoot;
  path.exists = true;
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    bool last = i + 1 == path.parts.size();
    EntryKind kind = FindEntry(folder, path.parts[i]);
    if (!last && kind != EntryKind::kDirectory)
      return DosResult<ResolvedPath>::Failure(kPathNotFound);
    if (kind == EntryKind::kMissing) path.exists = false;
    folder = JoinHost(folder, {path.parts[i]}, 1);
  }
  path.host = folder;
  return parsed;
}

DosResult<ResolvedPath> ResolveParent(std::string_view dosPath, std::string& lastComponent) {
  std::size_t cut = dosPath.find_last_of("\\/");
  std::string_view folder;
  if (cut == std::string_view::npos) {
    bool hasDrive = dosPath.size() >= 2 && dosPath[1] == ':';
    folder = hasDrive ? dosPath.substr(0, 2) : std::string_view(".");
    lastComponent = std::string(dosPath.substr(hasDrive ? 2 : 0));
  } else {
    folder = dosPath.substr(0, cut + 1);
    lastComponent = std::string(dosPath.substr(cut + 1));
  }
  DosResult<ResolvedPath> parent = ResolveDosPath(folder);
  if (parent.ok() && (!parent.value.exists || !IsHostDirectory(parent.value.host)))
    return DosResult<ResolvedPath>::Failure(kPathNotFound);
  return parent;
}

std::string DosFormOf(const ResolvedPath& path) {
  std::string text(1, static_cast<char>('A' + path.drive));
  text += ":\\";
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    if (i) text += '\\';
    text += path.parts[i];
  }
  return text;
}

bool SameDirectory(std::string_view a, std::string_view b) {
  DosResult<ResolvedPath> first = ResolveDosPath(a);
  DosResult<ResolvedPath> second = ResolveDosPath(b);
  struct stat one, two;
  if (first.ok() && second.ok() && first.value.exists && second.value.exists &&
      stat(first.value.host.c_str(), &one) == 0 && stat(second.value.host.c_str(), &two) == 0)
    return one.st_dev == two.st_dev && one.st_ino == two.st_ino;
  // What does not exist is compared in its DOS form.
  first = ParseDosPath(a);
  second = ParseDosPath(b);
  if (first.ok() && second.ok())
    return SameIgnoringCase(DosFormOf(first.value), DosFormOf(second.value));
  return SameIgnoringCase(a, b);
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

bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

bool ResolvesInsideDrives(std::string_view directory) {
  auto resolved = ResolveDosPath(directory);
  if (!resolved.ok() || !resolved.value.exists) return false;
  std::string real = RealPath(resolved.value.host);
  if (real.empty()) return false;
  for (int i = 0; i < 26; ++i) {
    const Drive* drive = Drives().Get(i);
    if (!drive) continue;
    std::string root = RealPath(drive->hostRoot);
    if (!root.empty() && IsWithin(real, root)) return true;
  }
  return false;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (!pattern.empty() && pattern.back() == '.' && pattern.find('.') == pattern.size() - 1) {
    // "NAME." and "*." match names without an extension.
    if (name.find('.') != std::string_view::npos && name != "." && name != "..") return false;
    pattern.remove_suffix(1);
  }
  // Iterative glob: * any run, ? one character.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                  std::tolower(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?' || pattern[p] == '.')) ++p;
  return p == pattern.size();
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
