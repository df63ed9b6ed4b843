// The DOS file services on the host, through the drive table.
#include "platform/host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>

#include "platform/disk_free.h"
#include "platform/dos_files.h"
#include "platform/drive_map.h"
#include "platform/file_sharing.h"
#include "platform/host/attributes.h"
#include "platform/host/folders.h"
#include "platform/host/paths.h"
#include "platform/host/replace.h"
#include "platform/host/search.h"
#include "platform/host/unnamed.h"
#include "platform/program_end.h"

namespace dos {
namespace {

// The first offset a DOS program cannot reach.
constexpr off_t kDosFileEnd = off_t{UINT32_MAX};

struct OpenFile {
  int fd = -1;
  int sharingFd = -1;  // a write-only handle's own reading descriptor, which holds its sharing
  std::string host;
  uint8_t denies = 0;    // what the open denies the others (Sharing)
  off_t position = 0;    // the DOS file pointer
  bool large = false;    // moved by SeekLarge: reads go on past 4 GiB
  bool unnamed = false;  // made by CreateUnnamed, not named yet: `host` is its folder
};

bool IsReadOnly(const struct stat& info) { return !(info.st_mode & S_IWUSR); }

constexpr mode_t kPermissionBits = 0777;
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Only regular files and directories exist for DOS: a FIFO, socket or device
// node is refused with error 5, since opening or reading one can block or
// never end. This opens without blocking (a FIFO swapped in after the test
// above would wait for a writer) and keeps the handle only when it is a
// regular file; O_NONBLOCK stays, as it changes nothing for one. `info`
// is what fstat said of it.
int OpenRegular(const std::string& host, int flags, struct stat& info) {
  int fd = open(host.c_str(), flags | kOpenFlags, 0666);
  if (fd < 0) return fd;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

// A host descriptor with its sharing taken, or the DOS error.
struct SharedOpen {
  int fd = -1;
  int sharingFd = -1;
  ErrorCode error = kNoError;
};

void CloseOpen(const SharedOpen& opened) {
  if (opened.sharingFd >= 0) close(opened.sharingFd);
  if (opened.fd >= 0) close(opened.fd);
}

// Shared locks need a descriptor open for reading: a write-only one gets a
// reading one of its own for them, opened afresh on the same file. When
// the host will not let the file be read, the handle shares everything.
SharedOpen TakeSharingOf(int fd, int flags, const Sharing& sharing) {
  SharedOpen opened{fd};
  int holder = fd;
  if ((flags & O_ACCMODE) == O_WRONLY) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    holder = opened.sharingFd = open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  }
  if (holder < 0) return opened;
  opened.error = TakeSharing(holder, sharing);
  if (opened.error != kNoError) {
    CloseOpen(opened);
    opened.fd = opened.sharingFd = -1;
  }
  return opened;
}

constexpr Sharing kCompatibility{Sharing::kRead | Sharing::kWrite, 0};

// A file being created over one that is there: its sharing is a
// compatibility open's, and it is truncated only once that is taken, so
// that a file another open denies is left as it is. One without data is
// not truncated at all: on some file systems (ext4) a truncation to zero
// has the file written out to the disk at its close.
SharedOpen Truncated(int fd, off_t size) {
  SharedOpen opened = TakeSharingOf(fd, O_RDWR, kCompatibility);
  if (opened.error == kNoError && size > 0 && ftruncate(opened.fd, 0) != 0) {
    opened.error = DosErrorFromErrno(errno);
    CloseOpen(opened);
  }
  return opened;
}

// Commits a host folder through `sync` (fsync: its entries; syncfs: its
// whole file system). A folder the host cannot commit (a file system that
// has nothing to write back, or writes through) has nothing waiting.
DosStatus SyncFolder(const std::string& host, int (*sync)(int)) {
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failed(DosErrorFromErrno(errno));
  int result = sync(fd);
  int error = errno;
  close(fd);
  if (result == 0 || error == EINVAL || error == EROFS || error == ENOSYS) return {};
  return Failed(kWriteFault);
}

// True when an open holds the regular file with a deny, so that it may be
// neither deleted nor renamed. Tested just before the change: an open that
// comes between the two does not stop it.
bool HeldAgainstChange(const std::string& host) {
  int fd = open(host.c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0) fd = open(host.c_str(), O_WRONLY | kOpenFlags);
  if (fd < 0) return false;
  bool held = HeldWithDeny(fd);
  close(fd);
  return held;
}

// What a read from `position` gets. The DOS file pointer has 32 bits: a
// file ends there for a DOS program, so that reading a huge or ever-growing
// file still comes to an end; only a read that names its place past it
// (`whole`: SeekLarge, ReadAt) reads on.
DosResult<uint32_t> ReadFrom(int fd, off_t position, std::span<uint8_t> buffer, bool whole) {
  if (!whole) {
    if (position >= kDosFileEnd) return uint32_t{0};
    buffer = buffer.first(std::min<std::size_t>(buffer.size(), kDosFileEnd - position));
  }
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t got = pread(fd, buffer.data() + done, buffer.size() - done, position + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return DosResult<uint32_t>::Failure(kAccessDenied);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<uint32_t>(done);
}

int64_t Nanoseconds(clockid_t clock, int (*read)(clockid_t, struct timespec*)) {
  struct timespec at;
  if (read(clock, &at) != 0) return 0;
  return static_cast<int64_t>(at.tv_sec) * 1000000000 + at.tv_nsec;
}

class HostFileSystem final : public FileSystem {
 public:
  DosResult<FileHandle> Open(const DosPath& path, uint8_t mode) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return DosResult<FileHandle>::Failure(resolved.error);
    struct stat info;
    if (resolved.value.parts.empty() || !StatOf(resolved.value, info))
      return DosResult<FileHandle>::Failure(kFileNotFound);
    if (!S_ISREG(info.st_mode)) return DosResult<FileHandle>::Failure(kAccessDenied);
    uint8_t access = mode & 7;
    if (access > kOpenReadWrite) return DosResult<FileHandle>::Failure(kInvalidAccess);
    Sharing sharing;
    if (!SharingOf(mode, sharing)) return DosResult<FileHandle>::Failure(kInvalidAccess);
    if (access != kOpenRead && IsReadOnly(info))
      return DosResult<FileHandle>::Failure(kAccessDenied);
    int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
    int fd = OpenRegular(resolved.value.host, flags, info);
    if (fd < 0) return DosResult<FileHandle>::Failure(DosErrorFromErrno(errno));
    return Adopt(TakeSharingOf(fd, flags, sharing), resolved.value.host, sharing.denies);
  }

  DosResult<FileHandle> Create(const DosPath& path, DosAttr attr) override {
    auto resolved = ResolveDosPath(path.view(), Lookup::kNew);
    if (!resolved.ok()) return DosResult<FileHandle>::Failure(resolved.error);
    const ResolvedPath& target = resolved.value;
    if (target.parts.empty()) return DosResult<FileHandle>::Failure(kAccessDenied);
    struct stat info;
    if (StatOf(target, info) && (!S_ISREG(info.st_mode) || IsReadOnly(info)))
      return DosResult<FileHandle>::Failure(kAccessDenied);
    // A name that is not there is made anew: no other open can hold that
    // file yet, and there is nothing to truncate.
    int fd = -1;
    if (!target.exists) {
      fd = CreateExclusive(target.host);
      if (fd < 0 && errno != EEXIST)
        return DosResult<FileHandle>::Failure(DosErrorFromErrno(errno));
    }
    bool made = fd >= 0;
    if (!made) {
      fd = OpenRegular(target.host, O_RDWR | O_CREAT, info);
      if (fd < 0) return DosResult<FileHandle>::Failure(DosErrorFromErrno(errno));
      if (IsReadOnly(info)) {
        close(fd);
        return DosResult<FileHandle>::Failure(kAccessDenied);
      }
    }
    auto handle =
        Adopt(made ? TakeSharingOf(fd, O_RDWR, kCompatibility) : Truncated(fd, info.st_size),
              target.host);
    // The new file gets the attributes asked for, with archive; read-only
    // is applied too, but this handle stays writable as DOS allows. A file
    // made anew has archive only already.
    bool plain = attr.With(DosAttr::kArchive) == kArchiveOnly;
    if (handle.ok() && (!made || !plain))
      SetOpenFileAttributes(Descriptor(handle.value), attr.With(DosAttr::kArchive));
    return handle;
  }

  // The DOS file pointer is the handle's own: reads and writes go to it
  // (pread, pwrite) and seeks only move it, with no call to the host.
  DosResult<uint32_t> Read(FileHandle handle, std::span<uint8_t> buffer) override {
    OpenFile* file = Find(handle);
    if (!file) return DosResult<uint32_t>::Failure(kInvalidHandle);
    auto read = ReadFrom(file->fd, file->position, buffer, file->large);
    if (read.ok()) file->position += read.value;
    return read;
  }

  DosResult<uint32_t> ReadAt(FileHandle handle, uint64_t offset,
                             std::span<uint8_t> buffer) override {
    OpenFile* file = Find(handle);
    if (!file) return DosResult<uint32_t>::Failure(kInvalidHandle);
    if (offset > static_cast<uint64_t>(INT64_MAX)) return DosResult<uint32_t>::Failure(kSeekError);
    return ReadFrom(file->fd, static_cast<off_t>(offset), buffer, true);
  }

  DosResult<uint32_t> Write(FileHandle handle, std::span<const uint8_t> data) override {
    OpenFile* file = Find(handle);
    if (!file) return DosResult<uint32_t>::Failure(kInvalidHandle);
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t put = pwrite(file->fd, data.data() + done, data.size() - done, file->position + done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && errno == ENOSPC) break;  // DOS reports a short count when the disk is full
      if (put < 0) return DosResult<uint32_t>::Failure(kAccessDenied);
      if (put == 0) break;
      done += static_cast<std::size_t>(put);
    }
    file->position += static_cast<off_t>(done);
    return static_cast<uint32_t>(done);
  }

  // Where a seek from `origin` counts from; false when the file's size
  // cannot be had.
  static bool SeekBase(const OpenFile& file, SeekOrigin origin, off_t& base) {
    base = origin == SeekOrigin::kStart ? 0 : file.position;
    if (origin != SeekOrigin::kEnd) return true;
    struct stat info;
    if (fstat(file.fd, &info) != 0) return false;
    base = info.st_size;
    return true;
  }

  DosResult<uint32_t> Seek(FileHandle handle, int32_t offset, SeekOrigin origin) override {
    OpenFile* file = Find(handle);
    if (!file) return DosResult<uint32_t>::Failure(kInvalidHandle);
    off_t base = 0;
    if (!SeekBase(*file, origin, base)) return DosResult<uint32_t>::Failure(kSeekError);
    off_t position = base + offset;
    if (position < 0) return DosResult<uint32_t>::Failure(kSeekError);
    file->position = position;
    if (position > static_cast<off_t>(UINT32_MAX)) return DosResult<uint32_t>::Failure(kSeekError);
    return static_cast<uint32_t>(position);
  }

  DosResult<uint64_t> SeekLarge(FileHandle handle, int64_t offset, SeekOrigin origin) override {
    OpenFile* file = Find(handle);
    if (!file) return DosResult<uint64_t>::Failure(kInvalidHandle);
    off_t base = 0;
    if (!SeekBase(*file, origin, base)) return DosResult<uint64_t>::Failure(kSeekError);
    if ((offset < 0 && base < -offset) || (offset > 0 && base > INT64_MAX - offset))
      return DosResult<uint64_t>::Failure(kSeekError);
    file->position = base + offset;
    file->large = true;
    return static_cast<uint64_t>(file->position);
  }

  DosStatus Close(FileHandle handle) override {
    int fd = -1;
    {
      std::lock_guard lock(openLock_);
      OpenFile* file = Find(handle);
      if (!file) return Failed(kInvalidHandle);
      fd = file->fd;
      if (file->sharingFd >= 0) close(file->sharingFd);
      slots_[handle].used.store(false, std::memory_order_release);
      *file = {};
      --openCount_;
    }
    int result = close(fd);
    return result == 0 ? DosStatus{} : Failed(kAccessDenied);
  }

  DosStatus HandToChildren(FileHandle handle) override {
    OpenFile* file = Find(handle);
    if (!file) return Failed(kInvalidHandle);
    // Kept open across exec: the descriptor, and the one holding the locks.
    for (int fd : {file->fd, file->sharingFd})
      if (fd >= 0 && fcntl(fd, F_SETFD, 0) != 0) return Failed(kInvalidHandle);
    return {};
  }

  DosStatus Commit(FileHandle handle) override {
    int fd = Descriptor(handle);
    if (fd < 0) return Failed(kInvalidHandle);
    return fsync(fd) == 0 ? DosStatus{} : Failed(kWriteFault);
  }

  DosStatus CommitDirectory(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return Failed(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info) || !S_ISDIR(info.st_mode)) return Failed(kPathNotFound);
    return SyncFolder(resolved.value.host, fsync);
  }

  DosStatus ResetDisk(DriveNumber drive) override {
    const Drive* d = Drives().Get(drive == kCurrentDrive ? Drives().Current() : drive);
    if (!d) return Failed(kInvalidDrive);
    DosStatus synced = SyncFolder(d->hostRoot, syncfs);
    return synced.error == kFileNotFound || synced.error == kPathNotFound ? Failed(kDriveNotReady)
                                                                          : synced;
  }

  DosResult<FileStamp> GetFileStamp(FileHandle handle) override {
    int fd = Descriptor(handle);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return DosResult<FileStamp>::Failure(kInvalidHandle);
    return StampOf(info);
  }

  DosResult<DosDateTime> GetFileTime(FileHandle handle) override {
    int fd = Descriptor(handle);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return DosResult<DosDateTime>::Failure(kInvalidHandle);
    return DosTimeFromHost(info.st_mtime);
  }

  DosStatus SetFileTime(FileHandle handle, DosDateTime time) override {
    int fd = Descriptor(handle);
    if (fd < 0) return Failed(kInvalidHandle);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = HostTimeFromDos(time);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // The time must outlast later writes through this handle, as DOS keeps
    // it until the close; pending writes have gone out by now (unbuffered).
    return futimens(fd, times) == 0 ? DosStatus{} : Failed(kAccessDenied);
  }

  DosStatus SetFilePermissions(FileHandle handle, uint16_t bits) override {
    int fd = Descriptor(handle);
    if (fd < 0) return Failed(kInvalidHandle);
    // Written only when they differ: a change of mode costs the host a
    // write of the inode, a look at it far less.
    struct stat info;
    if (fstat(fd, &info) == 0 && (info.st_mode & kPermissionBits) == (bits & kPermissionBits))
      return {};
    return fchmod(fd, bits & kPermissionBits) == 0 ? DosStatus{} : Failed(DosErrorFromErrno(errno));
  }

  DosResult<uint16_t> GetFilePermissions(FileHandle handle) override {
    int fd = Descriptor(handle);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return DosResult<uint16_t>::Failure(kInvalidHandle);
    return static_cast<uint16_t>(info.st_mode & kPermissionBits);
  }

  DosStatus SetFileAttributes(FileHandle handle, DosAttr attr) override {
    int fd = Descriptor(handle);
    if (fd < 0) return Failed(kInvalidHandle);
    if (attr.Has(DosAttr::kVolumeLabel) || attr.Directory()) return Failed(kAccessDenied);
    return SetOpenFileAttributes(fd, attr) ? DosStatus{} : Failed(kAccessDenied);
  }

  DosResult<FileHandle> CreateUnnamed(const DosPath& directory) override {
    auto resolved = ResolveDosPath(directory.view());
    if (!resolved.ok()) return DosResult<FileHandle>::Failure(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info) || !S_ISDIR(info.st_mode))
      return DosResult<FileHandle>::Failure(kPathNotFound);
    ErrorCode error = kNoError;
    int fd = CreateUnnamedHostFile(resolved.value.host, error);
    if (fd < 0) return DosResult<FileHandle>::Failure(error);
    // No other open can reach it yet: its sharing waits for its name.
    auto handle = Adopt(SharedOpen{fd}, resolved.value.host);
    if (handle.ok()) Find(handle.value)->unnamed = true;
    return handle;
  }

  DosStatus GiveName(FileHandle handle, const DosPath& name) override {
    return Name(handle, name, true);
  }

  DosStatus GiveNameAndClose(FileHandle handle, const DosPath& name, DosStatus& closed) override {
    DosStatus named = Name(handle, name, false);
    if (named.ok()) closed = Close(handle);
    return named;
  }

  DosStatus Truncate(FileHandle handle) override {
    OpenFile* file = Find(handle);
    if (!file) return Failed(kInvalidHandle);
    return ftruncate(file->fd, file->position) == 0 ? DosStatus{}
                                                    : Failed(DosErrorFromErrno(errno));
  }

  DosStatus Delete(const DosPath& path) override { return DeleteUnless(path, nullptr); }

  void DeleteFiles(std::span<const DosPath> paths, std::span<DosStatus> outcomes) override {
    const LockCensus locks;
    for (std::size_t i = 0; i < paths.size() && i < outcomes.size(); ++i)
      outcomes[i] = DeleteUnless(paths[i], &locks);
  }

  DosStatus ForceDelete(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return Failed(resolved.error);
    struct stat info;
    if (!resolved.value.exists || resolved.value.parts.empty() ||
        lstat(resolved.value.host.c_str(), &info) != 0)
      return Failed(kFileNotFound);
    if (S_ISDIR(info.st_mode)) return Failed(kAccessDenied);
    // A link is a name of its own: what holds its target does not hold it.
    if (S_ISREG(info.st_mode) && HeldAgainstChange(resolved.value.host))
      return Failed(kSharingViolation);
    return unlink(resolved.value.host.c_str()) == 0 ? DosStatus{}
                                                    : Failed(DosErrorFromErrno(errno));
  }

  DosResult<std::vector<std::string>> FindLinks(const DosPath& folder) override {
    using Names = std::vector<std::string>;
    auto resolved = ResolveDosPath(folder.view());
    if (!resolved.ok()) return DosResult<Names>::Failure(resolved.error);
    DIR* dir = resolved.value.exists ? opendir(resolved.value.host.c_str()) : nullptr;
    if (!dir) return DosResult<Names>::Failure(kPathNotFound);
    Names links;
    while (dirent* entry = readdir(dir)) {
      std::string host = HostChild(resolved.value.host, entry->d_name);
      struct stat info;
      if (!IsDosName(entry->d_name)) continue;  // a search never hands one out
      if (entry->d_type == DT_LNK ||
          (entry->d_type == DT_UNKNOWN && lstat(host.c_str(), &info) == 0 && S_ISLNK(info.st_mode)))
        links.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(links.begin(), links.end());
    return links;
  }

  DosStatus MakeLink(const DosPath& link, std::string_view target, DosDateTime time) override {
    auto resolved = ResolveDosPath(link.view(), Lookup::kNew);
    if (!resolved.ok()) return Failed(resolved.error);
    if (resolved.value.parts.empty() || target.empty()) return Failed(kAccessDenied);
    if (resolved.value.exists) return Failed(kFileExists);
    std::string host(target);
    std::replace(host.begin(), host.end(), '\\', '/');
    if (symlink(host.c_str(), resolved.value.host.c_str()) != 0)
      return Failed(errno == EEXIST ? kFileExists : DosErrorFromErrno(errno));
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = HostTimeFromDos(time);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, resolved.value.host.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return {};
  }

  DosResult<FoundLink> ReadLink(const DosPath& link) override {
    auto resolved = ResolveDosPath(link.view());
    if (!resolved.ok()) return DosResult<FoundLink>::Failure(resolved.error);
    struct stat info;
    const std::string& host = resolved.value.host;
    if (!resolved.value.exists || resolved.value.parts.empty() || lstat(host.c_str(), &info) != 0 ||
        !S_ISLNK(info.st_mode))
      return DosResult<FoundLink>::Failure(kFileNotFound);
    std::string target(std::max<off_t>(info.st_size, 64), '\0');
    for (;;) {
      ssize_t length = readlink(host.c_str(), target.data(), target.size());
      if (length < 0) return DosResult<FoundLink>::Failure(DosErrorFromErrno(errno));
      if (static_cast<std::size_t>(length) < target.size()) {
        target.resize(static_cast<std::size_t>(length));
        break;
      }
      target.resize(target.size() * 2);
    }
    if (target.find('\\') != std::string::npos) return DosResult<FoundLink>::Failure(kAccessDenied);
    std::replace(target.begin(), target.end(), '/', '\\');
    return FoundLink{target, DosTimeFromHost(info.st_mtime)};
  }

  DosStatus Rename(const DosPath& from, const DosPath& to) override {
    ResolvedPath source, target;
    DosStatus resolved = ResolveMove(from, to, source, target);
    if (!resolved.ok()) return resolved;
    if (target.exists) return Failed(kAccessDenied);
    struct stat info;
    if (StatOf(source, info) && S_ISREG(info.st_mode) && HeldAgainstChange(source.host))
      return Failed(kSharingViolation);
    return HostRename(source, target);
  }

  DosResult<FileHandle> CreateNew(const DosPath& path, DosAttr attr) override {
    auto resolved = ResolveDosPath(path.view(), Lookup::kNew);
    if (!resolved.ok()) return DosResult<FileHandle>::Failure(resolved.error);
    if (resolved.value.parts.empty()) return DosResult<FileHandle>::Failure(kAccessDenied);
    struct stat info;
    if (StatOf(resolved.value, info))
      return DosResult<FileHandle>::Failure(S_ISREG(info.st_mode) ? kFileExists : kAccessDenied);
    int fd = CreateExclusive(resolved.value.host);
    if (fd < 0) return DosResult<FileHandle>::Failure(DosErrorOfExclusiveCreate(errno));
    auto handle = Adopt(TakeSharingOf(fd, O_RDWR, kCompatibility), resolved.value.host);
    if (handle.ok() && attr.With(DosAttr::kArchive) != kArchiveOnly)
      SetOpenFileAttributes(Descriptor(handle.value), attr.With(DosAttr::kArchive));
    return handle;
  }

  DosStatus Replace(FileHandle held, const DosPath& replacement) override {
    OpenFile file;
    {
      OpenFile* open = Find(held);
      if (!open) return Failed(kInvalidHandle);
      file = *open;
    }
    if (!(file.denies & Sharing::kWrite)) return Failed(kAccessDenied);
    auto source = ResolveDosPath(replacement.view());
    if (!source.ok()) return Failed(source.error);
    if (!source.value.exists || source.value.parts.empty()) return Failed(kFileNotFound);
    if (HeldAgainstChange(source.value.host)) return Failed(kSharingViolation);
    return ReplaceHeldHostFile(file.fd, file.host, source.value.host);
  }

  DosStatus LinkFile(const DosPath& existing, const DosPath& name) override {
    ResolvedPath source, target;
    DosStatus resolved = ResolveMove(existing, name, source, target);
    if (!resolved.ok()) return resolved;
    if (target.exists) return Failed(kAccessDenied);
    if (link(source.host.c_str(), target.host.c_str()) == 0) return {};
    // A file system without hard links.
    if (errno == EPERM || errno == EOPNOTSUPP) return Failed(kInvalidFunction);
    return Failed(DosErrorFromErrno(errno));
  }

  DosStatus RenameOver(const DosPath& from, const DosPath& to) override {
    ResolvedPath source, target;
    DosStatus resolved = ResolveMove(from, to, source, target);
    if (!resolved.ok()) return resolved;
    // The name itself, not what a link of that name leads to.
    struct stat info;
    if (target.exists && lstat(target.host.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) return Failed(kAccessDenied);
      if (S_ISREG(info.st_mode) && HeldAgainstChange(target.host)) return Failed(kSharingViolation);
    }
    return HostRename(source, target);
  }

  bool IsLink(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    struct stat info;
    return resolved.ok() && resolved.value.exists &&
           lstat(resolved.value.host.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }

  DosResult<FileId> GetFileId(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return DosResult<FileId>::Failure(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info)) return DosResult<FileId>::Failure(kFileNotFound);
    return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  }

  DosResult<DosAttr> GetAttributes(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return DosResult<DosAttr>::Failure(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info)) return DosResult<DosAttr>::Failure(kFileNotFound);
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
      return DosResult<DosAttr>::Failure(kAccessDenied);
    return HostAttributes(resolved.value.host, info);
  }

  DosStatus SetAttributes(const DosPath& path, DosAttr attr) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return Failed(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info)) return Failed(kFileNotFound);
    if (attr.Has(DosAttr::kVolumeLabel) || (attr.Directory() && !S_ISDIR(info.st_mode)))
      return Failed(kAccessDenied);
    return SetHostAttributes(resolved.value.host, info, attr.Without(DosAttr::kDirectory))
               ? DosStatus{}
               : Failed(kAccessDenied);
  }

  DosStatus MakeDirectory(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view(), Lookup::kNew);
    if (!resolved.ok()) return Failed(resolved.error);
    if (resolved.value.exists || resolved.value.parts.empty()) return Failed(kAccessDenied);
    return mkdir(resolved.value.host.c_str(), 0777) == 0 ? DosStatus{}
                                                         : Failed(DosErrorFromErrno(errno));
  }

  DosStatus RemoveDirectory(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return Failed(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info) || !S_ISDIR(info.st_mode)) return Failed(kPathNotFound);
    if (IsCurrentOfItsDrive(resolved.value)) return Failed(kRemoveCurrentDirectory);
    if (resolved.value.parts.empty()) return Failed(kAccessDenied);
    return rmdir(resolved.value.host.c_str()) == 0 ? DosStatus{} : Failed(kAccessDenied);
  }

  DosStatus ChangeDirectory(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return Failed(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info) || !S_ISDIR(info.st_mode)) return Failed(kPathNotFound);
    Drives().Get(resolved.value.drive)->currentDir = JoinParts(resolved.value.parts);
    return {};
  }

  DosResult<std::string> CurrentDirectory(DriveNumber drive) override {
    const Drive* d = Drives().Get(drive == kCurrentDrive ? Drives().Current() : drive);
    if (!d) return DosResult<std::string>::Failure(kInvalidDrive);
    return d->currentDir;
  }

  DriveNumber CurrentDrive() override { return Drives().Current(); }

  DosStatus SetCurrentDrive(DriveNumber drive) override {
    if (!Drives().Get(drive)) return Failed(kInvalidDrive);
    Drives().SetCurrent(drive);
    return {};
  }

  bool DriveExists(DriveNumber drive) override { return Drives().Get(drive) != nullptr; }

  bool IsFloppy(DriveNumber drive) override {
    const Drive* d = Drives().Get(drive);
    return d && d->floppy;
  }

  DosStatus FindFirst(const DosPath& pattern, DosAttr attrs, FindState& state) override {
    state = FindState{};
    std::string mask;
    auto folder = ResolveParent(pattern.view(), mask);
    if (!folder.ok()) return Failed(folder.error);
    if (mask.empty()) return Failed(kNoMoreFiles);
    state.pending = ListMatches(folder.value, mask, attrs);
    return FindNext(state);
  }

  DosStatus FindNext(FindState& state) override {
    if (state.next >= state.pending.size()) return Failed(kNoMoreFiles);
    state.found = state.pending[state.next++];
    return {};
  }

  DosResult<DiskFree> GetDiskFree(DriveNumber drive) override {
    const Drive* d = Drives().Get(drive == kCurrentDrive ? Drives().Current() : drive);
    if (!d) return DosResult<DiskFree>::Failure(kInvalidDrive);
    struct statvfs fs;
    if (statvfs(d->hostRoot.c_str(), &fs) != 0) return DosResult<DiskFree>::Failure(kDriveNotReady);
    return CappedDiskFree(fs.f_bsize, static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize,
                          static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize, d->freeBytes);
  }

  DosResult<FolderHandle> OpenFolder(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return DosResult<FolderHandle>::Failure(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info) || !S_ISDIR(info.st_mode))
      return DosResult<FolderHandle>::Failure(kPathNotFound);
    return folders_.Open(resolved.value.host);
  }
  DosResult<FolderHandle> OpenSubFolder(FolderHandle folder, std::string_view name) override {
    return folders_.OpenSub(folder, name);
  }
  DosStatus CloseFolder(FolderHandle folder) override { return folders_.Close(folder); }
  DosResult<std::vector<FolderEntry>> ReadFolder(FolderHandle folder, bool attributes) override {
    return folders_.Read(folder, attributes);
  }
  void DeleteEntries(FolderHandle folder, std::span<const FolderEntry> entries,
                     std::span<DosStatus> outcomes) override {
    folders_.Delete(folder, entries, outcomes);
  }
  DosStatus RemoveSubFolder(FolderHandle folder, std::string_view name) override {
    return folders_.RemoveSub(folder, name);
  }
  DosStatus SetEntryAttributes(FolderHandle folder, FolderEntry& entry, DosAttr attr) override {
    return folders_.SetAttributes(folder, entry, attr);
  }

  // The kernel stamps with its coarse clock (a finer time where it can,
  // never an earlier one).
  int64_t StampClock() override { return Nanoseconds(CLOCK_REALTIME_COARSE, clock_gettime); }
  int64_t StampClockTick() override { return Nanoseconds(CLOCK_REALTIME_COARSE, clock_getres); }

  DosResult<uint16_t> GetPermissions(const DosPath& path) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return DosResult<uint16_t>::Failure(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info)) return DosResult<uint16_t>::Failure(kFileNotFound);
    return static_cast<uint16_t>(info.st_mode & kPermissionBits);
  }

  DosStatus SetPermissions(const DosPath& path, uint16_t bits) override {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return Failed(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info)) return Failed(kFileNotFound);
    // Only the nine permission bits: set-user-ID and the like are never set.
    return chmod(resolved.value.host.c_str(), bits & kPermissionBits) == 0
               ? DosStatus{}
               : Failed(DosErrorFromErrno(errno));
  }

  // A host file outside the drive table (see host/files.h).
  DosResult<FileHandle> OpenHost(const std::string& host, bool create) {
    struct stat info;
    int fd = OpenRegular(host, create ? O_RDWR | O_CREAT : O_RDONLY, info);
    if (fd < 0) return DosResult<FileHandle>::Failure(DosErrorFromErrno(errno));
    return Adopt(create ? Truncated(fd, info.st_size)
                        : TakeSharingOf(fd, O_RDONLY, {Sharing::kRead, Sharing::kWrite}),
                 host);
  }

 private:
  // A file held with a deny stays; with a census of the locks, only a file
  // it names is opened to tell.
  static DosStatus DeleteUnless(const DosPath& path, const LockCensus* locks) {
    auto resolved = ResolveDosPath(path.view());
    if (!resolved.ok()) return Failed(resolved.error);
    struct stat info;
    if (!StatOf(resolved.value, info)) return Failed(kFileNotFound);
    if (S_ISDIR(info.st_mode) || IsReadOnly(info)) return Failed(kAccessDenied);
    if (S_ISREG(info.st_mode) && (!locks || locks->MayHold(info.st_ino)) &&
        HeldAgainstChange(resolved.value.host))
      return Failed(kSharingViolation);
    return unlink(resolved.value.host.c_str()) == 0 ? DosStatus{}
                                                    : Failed(DosErrorFromErrno(errno));
  }

  // Links the unnamed file under `name`. Until then no other open can
  // reach it, so none holds a deny to test; a handle that stays open
  // (`keptOpen`) takes a compatibility open's sharing first.
  DosStatus Name(FileHandle handle, const DosPath& name, bool keptOpen) {
    OpenFile* file = Find(handle);
    if (!file || !file->unnamed) return Failed(kInvalidHandle);
    auto target = ResolveDosPath(name.view(), Lookup::kNew);
    if (!target.ok()) return Failed(target.error);
    if (target.value.parts.empty()) return Failed(kAccessDenied);
    if (target.value.exists) return Failed(kFileExists);
    if (keptOpen) {
      ErrorCode shared = TakeSharing(file->fd, kCompatibility);
      if (shared != kNoError) return Failed(shared);
    }
    DosStatus named = NameHostFile(file->fd, target.value.host);
    if (!named.ok()) return named;
    file->unnamed = false;
    file->host = target.value.host;
    return {};
  }

  // Both ends of a rename: a file that exists, and a name on its drive.
  static DosStatus ResolveMove(const DosPath& from, const DosPath& to, ResolvedPath& source,
                               ResolvedPath& target) {
    auto resolvedSource = ResolveDosPath(from.view());
    if (!resolvedSource.ok()) return Failed(resolvedSource.error);
    source = std::move(resolvedSource.value);
    if (!source.exists || source.parts.empty()) return Failed(kFileNotFound);
    auto resolvedTarget = ResolveDosPath(to.view(), Lookup::kNew);
    if (!resolvedTarget.ok()) return Failed(resolvedTarget.error);
    target = std::move(resolvedTarget.value);
    if (target.drive != source.drive) return Failed(kNotSameDevice);
    if (target.parts.empty()) return Failed(kAccessDenied);
    return {};
  }

  static DosStatus HostRename(const ResolvedPath& source, const ResolvedPath& target) {
    return rename(source.host.c_str(), target.host.c_str()) == 0 ? DosStatus{}
                                                                 : Failed(DosErrorFromErrno(errno));
  }

  bool IsCurrentOfItsDrive(const ResolvedPath& path) {
    const Drive* d = Drives().Get(path.drive);
    std::vector<std::string> current;
    std::string text = d->currentDir;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\\', start);
      if (end == std::string::npos) end = text.size();
      current.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return current == path.parts;
  }

  DosResult<FileHandle> Adopt(const SharedOpen& opened, const std::string& host,
                              uint8_t denies = 0) {
    if (opened.error != kNoError) return DosResult<FileHandle>::Failure(opened.error);
    std::lock_guard lock(openLock_);
    if (openCount_ >= kMostOpen) {
      CloseOpen(opened);
      return DosResult<FileHandle>::Failure(kTooManyOpenFiles);
    }
    FileHandle handle = kFirstHandle;
    while (slots_[handle].used.load(std::memory_order_relaxed)) ++handle;
    slots_[handle].file = OpenFile{opened.fd, opened.sharingFd, host, denies};
    slots_[handle].used.store(true, std::memory_order_release);
    ++openCount_;
    return handle;
  }

  // The open file of a handle, null when it is not open. It stays where it
  // is until the handle is closed, which its one thread at a time does, so
  // it is found without the table's lock.
  OpenFile* Find(FileHandle handle) {
    if (handle >= slots_.size() || !slots_[handle].used.load(std::memory_order_acquire))
      return nullptr;
    return &slots_[handle].file;
  }

  // The host descriptor of a handle, -1 when it is not open.
  int Descriptor(FileHandle handle) {
    OpenFile* file = Find(handle);
    return file ? file->fd : -1;
  }

  // Programs may use their handles from several threads at once (each
  // handle from one thread at a time): opening and closing take the lock,
  // the file services in between only look at the handle's slot.
  static constexpr FileHandle kFirstHandle = 5;  // 0 to 4 are the standard handles
  static constexpr int kMostOpen = 250;
  struct Slot {
    std::atomic<bool> used{false};
    OpenFile file;
  };
  std::mutex openLock_;
  std::array<Slot, kFirstHandle + kMostOpen> slots_;
  HostFolders folders_;
  int openCount_ = 0;
};

FileSystem*& Installed() {
  static FileSystem* files = nullptr;
  return files;
}

HostFileSystem& HostFiles() {
  static HostFileSystem host;
  return host;
}

}  // namespace

FileSystem& Files() {
  detail::AllowEnd();
  return Installed() ? *Installed() : HostFiles();
}

DosResult<FileHandle> OpenHostFile(const std::string& host, bool create) {
  return HostFiles().OpenHost(host, create);
}

void SetFiles(FileSystem* files) { Installed() = files; }

DosResult<uint64_t> FileSystem::SeekLarge(FileHandle handle, int64_t offset, SeekOrigin origin) {
  if (offset < INT32_MIN || offset > INT32_MAX) return DosResult<uint64_t>::Failure(kSeekError);
  auto at = Seek(handle, static_cast<int32_t>(offset), origin);
  if (!at.ok()) return DosResult<uint64_t>::Failure(at.error);
  return uint64_t{at.value};
}

DosResult<uint64_t> LargeFileSizeOfHandle(FileHandle handle) {
  FileSystem& files = Files();
  auto here = files.SeekLarge(handle, 0, SeekOrigin::kCurrent);
  if (!here.ok()) return here;
  auto end = files.SeekLarge(handle, 0, SeekOrigin::kEnd);
  files.SeekLarge(handle, static_cast<int64_t>(here.value), SeekOrigin::kStart);
  return end;
}

DosResult<uint32_t> FileSizeOfHandle(FileHandle handle) {
  FileSystem& files = Files();
  auto here = files.Seek(handle, 0, SeekOrigin::kCurrent);
  if (!here.ok()) return here;
  auto end = files.Seek(handle, 0, SeekOrigin::kEnd);
  files.Seek(handle, static_cast<int32_t>(here.value), SeekOrigin::kStart);
  return end;
}

}  // namespace dos
