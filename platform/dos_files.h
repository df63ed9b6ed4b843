// The DOS file, directory and drive services, as the programs see them.
// Paths are DOS paths (drive letter, "\" or "/" separators); the host
// implementation maps them through QELDRIVES. Tests may install a double.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_attr.h"
#include "platform/dos_error.h"
#include "platform/dos_string.h"
#include "platform/dos_time.h"
#include "platform/path_text.h"

namespace dos {

using FileHandle = uint16_t;

// Open modes: access in the low bits, sharing in bits 4 to 6.
inline constexpr uint8_t kOpenRead = 0x00;
inline constexpr uint8_t kOpenWrite = 0x01;
inline constexpr uint8_t kOpenReadWrite = 0x02;
inline constexpr uint8_t kDenyAll = 0x10;
inline constexpr uint8_t kDenyWrite = 0x20;
inline constexpr uint8_t kDenyRead = 0x30;
inline constexpr uint8_t kDenyNone = 0x40;
// A handle a child does not inherit (host files are never inherited).
inline constexpr uint8_t kNoInherit = 0x80;

enum class SeekOrigin { kStart, kCurrent, kEnd };

// What tells one file or folder from every other on the host, whatever
// path leads to it: its file system's number and its number there.
struct FileId {
  uint64_t device = 0;
  uint64_t file = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// What the host tells of a file beyond what DOS keeps: which file it is,
// how many names it has, and when its contents and its inode (contents,
// attributes, names) last changed, in nanoseconds. A program can set a
// file's modification time back; the change time it cannot.
struct FileStamp {
  FileId id;
  uint32_t links = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct DiskFree {
  uint16_t sectorsPerCluster = 0;
  uint16_t bytesPerSector = 0;
  uint32_t freeClusters = 0;
  uint32_t totalClusters = 0;
};

// One directory entry found by a search.
struct FoundFile {
  std::string name;  // the host's name, long names included
  DosAttr attr;
  DosDateTime time;
  uint32_t size = 0;
  uint16_t permissions = 0;  // the host's permission bits (see GetPermissions)
  FileStamp stamp;           // none (all 0) where the file system keeps none
};

// What an entry of a folder is, as ReadFolder tells it.
enum class EntryKind : uint8_t {
  kFile,        // a regular file
  kDirectory,   // a folder, never a link to one
  kLinkToFile,  // a host symbolic link that leads to a regular file
  kOtherLink,   // a host symbolic link to a folder, to nothing or to anything else
};

// One entry of a folder read whole (FileSystem::ReadFolder).
struct FolderEntry {
  // As a search shows it: for a link to a file, that file's attributes,
  // size and stamp; for another link, its name only.
  FoundFile found;
  EntryKind kind = EntryKind::kFile;
  bool IsLink() const { return kind == EntryKind::kLinkToFile || kind == EntryKind::kOtherLink; }
};

// A folder opened for reading it whole and acting on its entries by name.
using FolderHandle = int32_t;

// A symbolic link, as ReadLink tells it: where it leads, in DOS form
// ("..\LIB\X"), and its own date.
struct FoundLink {
  std::string target;
  DosDateTime time;
};

// The state of one search (find first / find next). Each caller keeps its
// own, so any number of searches can be open at once.
struct FindState {
  FoundFile found;                 // the entry the last call delivered
  std::vector<FoundFile> pending;  // entries still to come
  std::size_t next = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The sharing bits hold between opens, of one program or of several: an
  // open that another refuses fails with 32 (platform/file_sharing.h), and
  // so do Create, Delete and Rename of a file that an open holds with a deny.
  virtual DosResult<FileHandle> Open(const DosPath& path, uint8_t mode) = 0;
  // Creates the file, or truncates it when it exists; opened read/write.
  virtual DosResult<FileHandle> Create(const DosPath& path, DosAttr attr) = 0;
  virtual DosResult<uint32_t> Read(FileHandle handle, std::span<uint8_t> buffer) = 0;
  virtual DosResult<uint32_t> Write(FileHandle handle, std::span<const uint8_t> data) = 0;
  // Returns the new position from the start of the file.
  virtual DosResult<uint32_t> Seek(FileHandle handle, int32_t offset, SeekOrigin origin) = 0;
  // Seek with 64 bits, for a file of 4 GiB or more, where the DOS file
  // pointer ends (DOS itself has no such service). A handle moved by it
  // reads on past 4 GiB, since its program knows where the file ends. The
  // default goes through Seek, and fails with 25 beyond what Seek reaches.
  virtual DosResult<uint64_t> SeekLarge(FileHandle handle, int64_t offset, SeekOrigin origin);
  // Reads from an offset and leaves the file pointer where it is, so that
  // several threads may read one handle at once (a host's pread; here, for
  // a file system without one, a seek and a read that are not). The offset
  // may lie anywhere in a file of any size: its caller names the place.
  virtual DosResult<uint32_t> ReadAt(FileHandle handle, uint64_t offset,
                                     std::span<uint8_t> buffer) {
    auto at = SeekLarge(handle, 0, SeekOrigin::kCurrent);
    if (!at.ok()) return DosResult<uint32_t>::Failure(at.error);
    auto to = SeekLarge(handle, static_cast<int64_t>(offset), SeekOrigin::kStart);
    if (!to.ok()) return DosResult<uint32_t>::Failure(to.error);
    auto read = Read(handle, buffer);
    SeekLarge(handle, static_cast<int64_t>(at.value), SeekOrigin::kStart);
    return read;
  }
  virtual DosStatus Close(FileHandle handle) = 0;
  // Hands the open file on to every child started from now on, as DOS
  // hands a program's handles to its children (a handle is otherwise never
  // inherited here): its sharing then holds for as long as the program or
  // any of them runs, also when the program is gone first. The child gets
  // the file, not a handle of its own.
  virtual DosStatus HandToChildren(FileHandle) { return Failed(kInvalidFunction); }
  virtual DosStatus Commit(FileHandle handle) = 0;
  // The folder's entries (names made, renamed and deleted in it) on the
  // disk, as a disk reset writes them: a file committed and then renamed
  // is on the disk under its new name only once its folder is committed.
  // A file system that writes its folders through has nothing to do.
  virtual DosStatus CommitDirectory(const DosPath&) { return {}; }
  // The DOS disk reset for one drive: everything written to its files and
  // folders is on the disk when it returns, or the error says it is not.
  virtual DosStatus ResetDisk(DriveNumber) { return {}; }
  // The host's stamp of an open file. DOS itself has no such service; a
  // file system without one answers 1.
  virtual DosResult<FileStamp> GetFileStamp(FileHandle) {
    return DosResult<FileStamp>::Failure(kInvalidFunction);
  }
  virtual DosResult<DosDateTime> GetFileTime(FileHandle handle) = 0;
  virtual DosStatus SetFileTime(FileHandle handle, DosDateTime time) = 0;

  virtual DosStatus Delete(const DosPath& path) = 0;
  // Delete for each path, an outcome for each: a host may tell at once for
  // all which are held open.
  virtual void DeleteFiles(std::span<const DosPath> paths, std::span<DosStatus> outcomes) {
    for (std::size_t i = 0; i < paths.size() && i < outcomes.size(); ++i)
      outcomes[i] = Delete(paths[i]);
  }
  // Deletes a file whatever its read-only, hidden and system attributes, as
  // clearing them first would, but without changing them: a file with other
  // names keeps them and what they show, and a symbolic link goes itself,
  // whatever it leads to (a file, a folder or nothing). Refused like Delete
  // otherwise: 5 for a directory, 32 while an open holds the file with a
  // deny. (A file system without links clears the attributes and deletes.)
  virtual DosStatus ForceDelete(const DosPath& path) {
    SetAttributes(path, kArchiveOnly);
    return Delete(path);
  }
  // Renames or moves a file within its drive; an existing target is refused.
  // Two host file systems under one drive cannot rename between them: 17.
  virtual DosStatus Rename(const DosPath& from, const DosPath& to) = 0;

  // Creates the file only when no file of that name exists, as DOS's
  // create-new does: an existing one is refused with 80 and left alone
  // (a directory of that name with 5). Opened read/write.
  virtual DosResult<FileHandle> CreateNew(const DosPath&, DosAttr) {
    return DosResult<FileHandle>::Failure(kInvalidFunction);
  }
  // Puts the file `replacement` in the place of the file `held` holds,
  // under the name it was opened by, in one step: an open of that name
  // finds the old file or the new one, never none. DOS itself has no such
  // service. The handle must deny writing (deny write or deny all), or the
  // replace is refused with 5; so nothing else wrote the file while it was
  // held, and a program that read it through the handle changes it without
  // losing another's change. Refused with 32 when the name no longer names
  // the held file (another program replaced it meanwhile) or an open holds
  // the replacement with a deny; with 5 when the held file is read-only
  // now; with 17 when the two lie on different host file systems. The
  // handle keeps the old file, which no name leads to any more, until it is
  // closed.
  virtual DosStatus Replace(FileHandle /*held*/, const DosPath& /*replacement*/) {
    return Failed(kInvalidFunction);
  }
  // Renames a file of the caller's own (a finished temporary one) onto a
  // name within its drive, taking the place of the file of that name in
  // one step, so that the name always names one whole file. Whatever the
  // name named goes as a name only: a read-only file too, a host link
  // without its target, a file with other names without them. A directory,
  // or a file that an open holds with a deny (32), is not replaced; between
  // two host file systems it fails with 17. DOS itself has no such service.
  virtual DosStatus RenameOver(const DosPath& /*from*/, const DosPath& /*to*/) {
    return Failed(kInvalidFunction);
  }
  // Gives an existing file a second name on its drive, as a host hard link:
  // both names lead to the one file, which goes only with its last name.
  // An existing name is refused with 5; between host file systems, 17; a
  // file system without such links answers 1. DOS itself has no such
  // service.
  virtual DosStatus LinkFile(const DosPath& /*existing*/, const DosPath& /*name*/) {
    return Failed(kInvalidFunction);
  }
  // Whether the path's last part is a host symbolic link (DOS has none):
  // nothing is written through one. A file system without them says false.
  virtual bool IsLink(const DosPath&) { return false; }
  // The host's FileId of what the path leads to, links followed; 2 when it
  // leads to nothing. DOS itself has no such service; a file system
  // without one answers 1, and its paths are told apart by their text.
  virtual DosResult<FileId> GetFileId(const DosPath&) {
    return DosResult<FileId>::Failure(kInvalidFunction);
  }
  virtual DosResult<DosAttr> GetAttributes(const DosPath& path) = 0;
  virtual DosStatus SetAttributes(const DosPath& path, DosAttr attr) = 0;

  virtual DosStatus MakeDirectory(const DosPath& path) = 0;
  virtual DosStatus RemoveDirectory(const DosPath& path) = 0;
  // Changes the current directory of the path's drive; the current drive stays.
  virtual DosStatus ChangeDirectory(const DosPath& path) = 0;
  // The current directory of a drive without drive and leading "\" ("" at the root).
  virtual DosResult<std::string> CurrentDirectory(DriveNumber drive) = 0;
  // 1 is A:.
  virtual DriveNumber CurrentDrive() = 0;
  virtual DosStatus SetCurrentDrive(DriveNumber drive) = 0;
  virtual bool DriveExists(DriveNumber drive) = 0;
  virtual bool IsFloppy(DriveNumber drive) = 0;

  // pattern: a path whose last component may hold * and ?; attrs: the search
  // attributes (hidden, system, directory, volume label) besides normal files.
  // A host name that is no DOS name ("A\B", "C:X": IsDosName) is never found,
  // so that no path built from a found name leads to another file.
  virtual DosStatus FindFirst(const DosPath& pattern, DosAttr attrs, FindState& state) = 0;
  virtual DosStatus FindNext(FindState& state) = 0;

  virtual DosResult<DiskFree> GetDiskFree(DriveNumber drive) = 0;

  // The clock the host stamps changed files with (FileStamp's times), as
  // it reads now, and the steps it advances in, in nanoseconds: a change
  // made once it reads past a time gets a later stamp than that time. DOS
  // itself has no such service; a file system that cannot tell answers 0
  // for both.
  virtual int64_t StampClock() { return 0; }
  virtual int64_t StampClockTick() { return 0; }

  // The names of the symbolic links directly in a folder, whatever they lead
  // to: a search shows a link to a file as that file and leaves out one to a
  // folder or to nothing, so that no walk follows it; what empties a folder
  // finds them here; as a search, never one that is no DOS name. A file
  // system without links has none.
  virtual DosResult<std::vector<std::string>> FindLinks(const DosPath&) {
    return std::vector<std::string>{};
  }

  // Folders opened to be read whole and acted on by their entries' names,
  // with no path to look up for each entry: what walks a tree uses, from
  // several threads at once. DOS itself has no such services; a file
  // system without them answers 1.
  //
  // Opens the folder a path names (links on the way followed, as
  // ChangeDirectory follows them).
  virtual DosResult<FolderHandle> OpenFolder(const DosPath&) {
    return DosResult<FolderHandle>::Failure(kInvalidFunction);
  }
  // Opens a folder of the open one by its entry's name, never through a
  // link: 3 when the name is a link, or no folder.
  virtual DosResult<FolderHandle> OpenSubFolder(FolderHandle, std::string_view /*name*/) {
    return DosResult<FolderHandle>::Failure(kInvalidFunction);
  }
  virtual DosStatus CloseFolder(FolderHandle) { return Failed(kInvalidFunction); }
  // Every entry but "." and ".." and names that are no DOS name
  // (IsDosName), in no set order; regular files, folders and links only.
  // Without `attributes`, an entry's attributes are only read-only and
  // directory: the host keeps the others apart, and reading them costs a
  // look-up for each entry.
  virtual DosResult<std::vector<FolderEntry>> ReadFolder(FolderHandle, bool /*attributes*/) {
    return DosResult<std::vector<FolderEntry>>::Failure(kInvalidFunction);
  }
  // Deletes entries of the open folder as ReadFolder gave them, whatever
  // their read-only, hidden and system attributes: a file only while its
  // name still names that file, unchanged (its stamp), and no open holds
  // it with a deny (32); a link as a link, while the name is one, never
  // what it leads to; never a folder (5). Each outcome in `outcomes`, as
  // many as there are entries: 2 for a name gone, 5 for one that is no
  // longer what its entry says.
  virtual void DeleteEntries(FolderHandle, std::span<const FolderEntry> entries,
                             std::span<DosStatus> outcomes) {
    for (std::size_t i = 0; i < entries.size() && i < outcomes.size(); ++i)
      outcomes[i] = Failed(kInvalidFunction);
  }
  // Removes an empty folder of the open one by its name, never a link.
  virtual DosStatus RemoveSubFolder(FolderHandle, std::string_view /*name*/) {
    return Failed(kInvalidFunction);
  }
  // Sets the attributes (read-only, hidden, system, archive) of a file of
  // the open folder while its name still names that file (its stamp),
  // never through a link; the entry then holds the file's attributes and
  // stamp as they are now.
  virtual DosStatus SetEntryAttributes(FolderHandle, FolderEntry&, DosAttr) {
    return Failed(kInvalidFunction);
  }

  // Symbolic links, which the host has and DOS has not. MakeLink makes one
  // at `link` that leads to `target`, written as DOS writes a path (the
  // host gets its own separators), dated `time`; a name that is taken
  // (without regard to case, a link that leads nowhere too) is refused
  // with 80. ReadLink tells where a link leads: 2 for a path that is no
  // link, 5 for a target no DOS path can spell (a name holding "\"). A
  // file system without links answers 1 to both.
  virtual DosStatus MakeLink(const DosPath& /*link*/, std::string_view /*target*/,
                             DosDateTime /*time*/) {
    return Failed(kInvalidFunction);
  }
  virtual DosResult<FoundLink> ReadLink(const DosPath&) {
    return DosResult<FoundLink>::Failure(kInvalidFunction);
  }

  // The host's permission bits of a file or directory: read, write and
  // execute for owner, group and others (0777). DOS itself has no such
  // service; a file system without one answers error 1. Setting them may
  // change the read-only attribute, which is the owner's write permission.
  virtual DosResult<uint16_t> GetPermissions(const DosPath&) {
    return DosResult<uint16_t>::Failure(kInvalidFunction);
  }
  virtual DosStatus SetPermissions(const DosPath&, uint16_t) { return Failed(kInvalidFunction); }
  // The same for an open file, as SetFileTime is.
  virtual DosStatus SetFilePermissions(FileHandle, uint16_t) { return Failed(kInvalidFunction); }
  virtual DosResult<uint16_t> GetFilePermissions(FileHandle) {
    return DosResult<uint16_t>::Failure(kInvalidFunction);
  }
  // The attributes of an open file (read-only, hidden, system, archive).
  virtual DosStatus SetFileAttributes(FileHandle, DosAttr) { return Failed(kInvalidFunction); }
  // Cuts an open file at its position, what DOS does for a write of no
  // bytes (here a write of none writes nothing).
  virtual DosStatus Truncate(FileHandle) { return Failed(kInvalidFunction); }

  // A new file in `directory` that has no name yet, opened read/write: no
  // other program can reach it, and it is gone, leaving nothing behind,
  // should the program end before GiveName. DOS itself has no such
  // service; where the host cannot make one, error 1 (the caller makes a
  // file of a temporary name instead).
  virtual DosResult<FileHandle> CreateUnnamed(const DosPath& /*directory*/) {
    return DosResult<FileHandle>::Failure(kInvalidFunction);
  }
  // Gives a file that CreateUnnamed made its name, in one step: an open of
  // that name finds nothing or the whole file. Refused with 80 when
  // anything has the name already (without regard to case), with 17 on
  // another host file system. The handle stays open, and its sharing is a
  // compatibility open's from now on.
  virtual DosStatus GiveName(FileHandle, const DosPath&) { return Failed(kInvalidFunction); }
  // GiveName, and once the name is given, the close (its outcome in
  // `closed`): nothing is written after, so no other open need meet this
  // one's sharing. Refused as GiveName is, the handle stays open.
  virtual DosStatus GiveNameAndClose(FileHandle handle, const DosPath& name, DosStatus& closed) {
    DosStatus named = GiveName(handle, name);
    if (named.ok()) closed = Close(handle);
    return named;
  }
};

// The file system the programs use now.
FileSystem& Files();
// Installs another file system (a test double); nullptr puts the host one back.
void SetFiles(FileSystem* files);

// Size of an open file; the position is kept.
DosResult<uint32_t> FileSizeOfHandle(FileHandle handle);
// The same for a file of any size, through SeekLarge.
DosResult<uint64_t> LargeFileSizeOfHandle(FileHandle handle);

}  // namespace dos
