// A file system that passes every call to another one: the base of test
// doubles that change a few calls and leave the rest alone.
#pragma once

#include "platform/dos_files.h"

namespace qeltest {

class ForwardingFiles : public dos::FileSystem {
 public:
  explicit ForwardingFiles(dos::FileSystem& inner) : inner_(inner) {}

  dos::DosResult<dos::FileHandle> Open(const dos::DosPath& path, uint8_t mode) override {
    return inner_.Open(path, mode);
  }
  dos::DosResult<dos::FileHandle> Create(const dos::DosPath& path, dos::DosAttr attr) override {
    return inner_.Create(path, attr);
  }
  dos::DosResult<uint32_t> Read(dos::FileHandle handle, std::span<uint8_t> buffer) override {
    return inner_.Read(handle, buffer);
  }
  dos::DosResult<uint32_t> Write(dos::FileHandle handle, std::span<const uint8_t> data) override {
    return inner_.Write(handle, data);
  }
  dos::DosResult<uint32_t> Seek(dos::FileHandle handle, int32_t offset,
                                dos::SeekOrigin origin) override {
    return inner_.Seek(handle, offset, origin);
  }
  dos::DosResult<uint64_t> SeekLarge(dos::FileHandle handle, int64_t offset,
                                     dos::SeekOrigin origin) override {
    return inner_.SeekLarge(handle, offset, origin);
  }
  dos::DosResult<uint32_t> ReadAt(dos::FileHandle handle, uint64_t offset,
                                  std::span<uint8_t> buffer) override {
    return inner_.ReadAt(handle, offset, buffer);
  }
  dos::DosStatus Close(dos::FileHandle handle) override { return inner_.Close(handle); }
  dos::DosStatus HandToChildren(dos::FileHandle handle) override {
    return inner_.HandToChildren(handle);
  }
  dos::DosStatus Commit(dos::FileHandle handle) override { return inner_.Commit(handle); }
  dos::DosStatus CommitDirectory(const dos::DosPath& path) override {
    return inner_.CommitDirectory(path);
  }
  dos::DosStatus ResetDisk(dos::DriveNumber drive) override { return inner_.ResetDisk(drive); }
  dos::DosResult<dos::FileStamp> GetFileStamp(dos::FileHandle handle) override {
    return inner_.GetFileStamp(handle);
  }
  dos::DosStatus LinkFile(const dos::DosPath& existing, const dos::DosPath& name) override {
    return inner_.LinkFile(existing, name);
  }
  dos::DosResult<dos::DosDateTime> GetFileTime(dos::FileHandle handle) override {
    return inner_.GetFileTime(handle);
  }
  dos::DosStatus SetFileTime(dos::FileHandle handle, dos::DosDateTime time) override {
    return inner_.SetFileTime(handle, time);
  }
  dos::DosStatus Delete(const dos::DosPath& path) override { return inner_.Delete(path); }
  dos::DosStatus ForceDelete(const dos::DosPath& path) override { return inner_.ForceDelete(path); }
  dos::DosStatus Rename(const dos::DosPath& from, const dos::DosPath& to) override {
    return inner_.Rename(from, to);
  }
  dos::DosResult<dos::FileHandle> CreateNew(const dos::DosPath& path, dos::DosAttr attr) override {
    return inner_.CreateNew(path, attr);
  }
  dos::DosStatus Replace(dos::FileHandle held, const dos::DosPath& replacement) override {
    return inner_.Replace(held, replacement);
  }
  dos::DosStatus RenameOver(const dos::DosPath& from, const dos::DosPath& to) override {
    return inner_.RenameOver(from, to);
  }
  bool IsLink(const dos::DosPath& path) override { return inner_.IsLink(path); }
  dos::DosStatus MakeLink(const dos::DosPath& link, std::string_view target,
                          dos::DosDateTime time) override {
    return inner_.MakeLink(link, target, time);
  }
  dos::DosResult<dos::FoundLink> ReadLink(const dos::DosPath& link) override {
    return inner_.ReadLink(link);
  }
  dos::DosResult<dos::FileId> GetFileId(const dos::DosPath& path) override {
    return inner_.GetFileId(path);
  }
  dos::DosResult<dos::DosAttr> GetAttributes(const dos::DosPath& path) override {
    return inner_.GetAttributes(path);
  }
  dos::DosStatus SetAttributes(const dos::DosPath& path, dos::DosAttr attr) override {
    return inner_.SetAttributes(path, attr);
  }
  dos::DosResult<dos::FolderHandle> OpenFolder(const dos::DosPath& path) override {
    return inner_.OpenFolder(path);
  }
  dos::DosResult<dos::FolderHandle> OpenSubFolder(dos::FolderHandle folder,
                                                  std::string_view name) override {
    return inner_.OpenSubFolder(folder, name);
  }
  dos::DosStatus CloseFolder(dos::FolderHandle folder) override {
    return inner_.CloseFolder(folder);
  }
  dos::DosResult<std::vector<dos::FolderEntry>> ReadFolder(dos::FolderHandle folder,
                                                           bool attributes) override {
    return inner_.ReadFolder(folder, attributes);
  }
  void DeleteEntries(dos::FolderHandle folder, std::span<const dos::FolderEntry> entries,
                     std::span<dos::DosStatus> outcomes) override {
    inner_.DeleteEntries(folder, entries, outcomes);
  }
  dos::DosStatus RemoveSubFolder(dos::FolderHandle folder, std::string_view name) override {
    return inner_.RemoveSubFolder(folder, name);
  }
  dos::DosStatus SetEntryAttributes(dos::FolderHandle folder, dos::FolderEntry& entry,
                                    dos::DosAttr attr) override {
    return inner_.SetEntryAttributes(folder, entry, attr);
  }
  int64_t StampClock() override { return inner_.StampClock(); }
  int64_t StampClockTick() override { return inner_.StampClockTick(); }
  dos::DosStatus MakeDirectory(const dos::DosPath& path) override {
    return inner_.MakeDirectory(path);
  }
  dos::DosStatus RemoveDirectory(const dos::DosPath& path) override {
    return inner_.RemoveDirectory(path);
  }
  dos::DosStatus ChangeDirectory(const dos::DosPath& path) override {
    return inner_.ChangeDirectory(path);
  }
  dos::DosResult<std::string> CurrentDirectory(dos::DriveNumber drive) override {
    return inner_.CurrentDirectory(drive);
  }
  dos::DriveNumber CurrentDrive() override { return inner_.CurrentDrive(); }
  dos::DosStatus SetCurrentDrive(dos::DriveNumber drive) override {
    return inner_.SetCurrentDrive(drive);
  }
  bool DriveExists(dos::DriveNumber drive) override { return inner_.DriveExists(drive); }
  bool IsFloppy(dos::DriveNumber drive) override { return inner_.IsFloppy(drive); }
  dos::DosStatus FindFirst(const dos::DosPath& pattern, dos::DosAttr attrs,
                           dos::FindState& state) override {
    return inner_.FindFirst(pattern, attrs, state);
  }
  dos::DosStatus FindNext(dos::FindState& state) override { return inner_.FindNext(state); }
  dos::DosResult<dos::DiskFree> GetDiskFree(dos::DriveNumber drive) override {
    return inner_.GetDiskFree(drive);
  }
  dos::DosResult<std::vector<std::string>> FindLinks(const dos::DosPath& folder) override {
    return inner_.FindLinks(folder);
  }
  dos::DosResult<uint16_t> GetPermissions(const dos::DosPath& path) override {
    return inner_.GetPermissions(path);
  }
  dos::DosStatus SetPermissions(const dos::DosPath& path, uint16_t bits) override {
    return inner_.SetPermissions(path, bits);
  }
  dos::DosStatus SetFilePermissions(dos::FileHandle handle, uint16_t bits) override {
    return inner_.SetFilePermissions(handle, bits);
  }
  dos::DosStatus Truncate(dos::FileHandle handle) override { return inner_.Truncate(handle); }
  dos::DosResult<uint16_t> GetFilePermissions(dos::FileHandle handle) override {
    return inner_.GetFilePermissions(handle);
  }
  dos::DosStatus SetFileAttributes(dos::FileHandle handle, dos::DosAttr attr) override {
    return inner_.SetFileAttributes(handle, attr);
  }
  dos::DosResult<dos::FileHandle> CreateUnnamed(const dos::DosPath& directory) override {
    return inner_.CreateUnnamed(directory);
  }
  dos::DosStatus GiveName(dos::FileHandle handle, const dos::DosPath& name) override {
    return inner_.GiveName(handle, name);
  }

 protected:
  dos::FileSystem& inner_;
};

}  // namespace qeltest
