#include "platform/host/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/file_sharing.h"
#include "platform/host/attributes.h"
#include "platform/host/paths.h"
#include "platform/path_text.h"

namespace dos {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;
// A file opened to be looked at: never through a link, never waiting (a
// FIFO swapped in would wait for a writer).
constexpr int kLookFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

bool IsDots(std::string_view name) { return name == "." || name == ".."; }

// Only read-only and directory: what the stat tells without the extended
// attribute.
DosAttr PlainAttributes(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return DosAttr(DosAttr::kDirectory);
  return DosAttr(info.st_mode & S_IWUSR ? 0 : DosAttr::kReadOnly);
}

FoundFile FoundOf(std::string name, DosAttr attr, const struct stat& info) {
  return FoundFile{std::move(name),
                   attr,
                   DosTimeFromHost(info.st_mtime),
                   static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX)),
                   static_cast<uint16_t>(info.st_mode & 0777),
                   StampOf(info)};
}

// The entry `name` of the folder `fd`; false when it is no entry a DOS
// program may see.
bool EntryOf(int fd, const std::string& host, const std::string& name, bool attributes,
             FolderEntry& entry) {
  struct stat info;
  if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(info.st_mode)) {
    struct stat target;
    if (fstatat(fd, name.c_str(), &target, 0) != 0 || !S_ISREG(target.st_mode)) {
      entry.kind = EntryKind::kOtherLink;
      entry.found.name = name;
      return true;
    }
    entry.kind = EntryKind::kLinkToFile;
    info = target;
  } else if (S_ISREG(info.st_mode)) {
    entry.kind = EntryKind::kFile;
  } else if (S_ISDIR(info.st_mode)) {
    entry.kind = EntryKind::kDirectory;
  } else {
    return false;
  }
  DosAttr attr = attributes ? HostAttributesAt(fd, host, name, info) : PlainAttributes(info);
  entry.found = FoundOf(name, attr, info);
  return true;
}

// A link is a name of its own: it goes while the name is one.
DosStatus DeleteLink(int fd, const char* name) {
  struct stat info;
  if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return Failed(kFileNotFound);
  if (!S_ISLNK(info.st_mode)) return Failed(kAccessDenied);
  return unlinkat(fd, name, 0) == 0 ? DosStatus{} : Failed(DosErrorFromErrno(errno));
}

// A file the walk may not read: deleted by its stat alone, as no open of
// it can be tested for a deny.
DosStatus DeleteUnreadable(int fd, const char* name, const FileStamp& stamp) {
  struct stat info;
  if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return Failed(kFileNotFound);
  if (!S_ISREG(info.st_mode) || !(StampOf(info) == stamp)) return Failed(kAccessDenied);
  return unlinkat(fd, name, 0) == 0 ? DosStatus{} : Failed(DosErrorFromErrno(errno));
}

DosStatus DeleteFile(int fd, const char* name, const FileStamp& stamp) {
  int file = openat(fd, name, kLookFlags);
  if (file < 0) {
    if (errno == ENOENT) return Failed(kFileNotFound);
    if (errno == ELOOP) return Failed(kAccessDenied);  // a link now
    return DeleteUnreadable(fd, name, stamp);
  }
  struct stat info;
  DosStatus outcome;
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || !(StampOf(info) == stamp))
    outcome = Failed(kAccessDenied);
  else if (HeldWithDeny(file))
    outcome = Failed(kSharingViolation);
  else if (unlinkat(fd, name, 0) != 0)
    outcome = Failed(DosErrorFromErrno(errno));
  close(file);
  return outcome;
}

}  // namespace

DosResult<FolderHandle> HostFolders::Adopt(int fd, std::string host) {
  std::lock_guard lock(lock_);
  paths_[fd] = std::move(host);
  return FolderHandle{fd};
}

bool HostFolders::HostPathOf(FolderHandle folder, std::string& host) {
  std::lock_guard lock(lock_);
  auto it = paths_.find(folder);
  if (it == paths_.end()) return false;
  host = it->second;
  return true;
}

DosResult<FolderHandle> HostFolders::Open(const std::string& host) {
  int fd = open(host.c_str(), kFolderFlags);
  if (fd < 0) return DosResult<FolderHandle>::Failure(kPathNotFound);
  return Adopt(fd, host);
}

DosResult<FolderHandle> HostFolders::OpenSub(FolderHandle folder, std::string_view name) {
  std::string host;
  if (!HostPathOf(folder, host)) return DosResult<FolderHandle>::Failure(kInvalidHandle);
  std::string own(name);
  if (!IsDosName(own) || IsDots(own)) return DosResult<FolderHandle>::Failure(kPathNotFound);
  int fd = openat(folder, own.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) {
    return DosResult<FolderHandle>::Failure(errno == EMFILE || errno == ENFILE ? kTooManyOpenFiles
                                                                               : kPathNotFound);
  }
  return Adopt(fd, HostChild(host, own));
}

DosStatus HostFolders::Close(FolderHandle folder) {
  {
    std::lock_guard lock(lock_);
    if (paths_.erase(folder) == 0) return Failed(kInvalidHandle);
  }
  close(folder);
  return {};
}

DosResult<std::vector<FolderEntry>> HostFolders::Read(FolderHandle folder, bool attributes) {
  using Entries = std::vector<FolderEntry>;
  std::string host;
  if (!HostPathOf(folder, host)) return DosResult<Entries>::Failure(kInvalidHandle);
  // A descriptor of its own, so that reads of one folder at once each
  // start at its first entry.
  int own = openat(folder, ".", kFolderFlags);
  DIR* dir = own < 0 ? nullptr : fdopendir(own);
  if (!dir) {
    if (own >= 0) close(own);
    return DosResult<Entries>::Failure(kPathNotFound);
  }
  Entries entries;
  while (dirent* found = readdir(dir)) {
    std::string name = found->d_name;
    if (IsDots(name) || !IsDosName(name)) continue;
    FolderEntry entry;
    if (EntryOf(folder, host, name, attributes, entry)) entries.push_back(std::move(entry));
  }
  closedir(dir);
  return entries;
}

void HostFolders::Delete(FolderHandle folder, std::span<const FolderEntry> entries,
                         std::span<DosStatus> outcomes) {
  for (std::size_t i = 0; i < entries.size() && i < outcomes.size(); ++i) {
    const FolderEntry& entry = entries[i];
    const char* name = entry.found.name.c_str();
    if (entry.kind == EntryKind::kDirectory || IsDots(entry.found.name))
      outcomes[i] = Failed(kAccessDenied);
    else if (entry.IsLink())
      outcomes[i] = DeleteLink(folder, name);
    else
      outcomes[i] = DeleteFile(folder, name, entry.found.stamp);
  }
}

DosStatus HostFolders::RemoveSub(FolderHandle folder, std::string_view name) {
  std::string own(name);
  if (IsDots(own)) return Failed(kAccessDenied);
  struct stat info;
  if (fstatat(folder, own.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
    return Failed(kPathNotFound);
  return unlinkat(folder, own.c_str(), AT_REMOVEDIR) == 0 ? DosStatus{} : Failed(kAccessDenied);
}

DosStatus HostFolders::SetAttributes(FolderHandle folder, FolderEntry& entry, DosAttr attr) {
  if (entry.kind != EntryKind::kFile) return Failed(kAccessDenied);
  if (attr.Has(DosAttr::kVolumeLabel) || attr.Directory()) return Failed(kAccessDenied);
  const char* name = entry.found.name.c_str();
  struct stat info;
  int file = openat(folder, name, kLookFlags);
  if (file >= 0) {
    bool set = fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
               StampOf(info) == entry.found.stamp && SetOpenFileAttributes(file, attr) &&
               fstat(file, &info) == 0;
    close(file);
    if (!set) return Failed(kAccessDenied);
  } else {
    if (errno == ENOENT) return Failed(kFileNotFound);
    // Not readable: by its path, once the name is seen to be that file.
    std::string host;
    if (errno == ELOOP || !HostPathOf(folder, host) ||
        fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        !(StampOf(info) == entry.found.stamp))
      return Failed(kAccessDenied);
    if (!SetHostAttributes(HostChild(host, entry.found.name), info, attr) ||
        fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
      return Failed(kAccessDenied);
  }
  entry.found.attr = attr.Without(DosAttr::kDirectory);
  entry.found.stamp = StampOf(info);
  entry.found.permissions = static_cast<uint16_t>(info.st_mode & 0777);
  return {};
}

}  // namespace dos
