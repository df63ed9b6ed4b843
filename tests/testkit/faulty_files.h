// A file system that fails on demand: it wraps the one in use when it is
// made (make it after the TempMachine), installs itself, and puts the
// wrapped one back when it goes. Unless told otherwise it passes every call
// through.
#pragma once

#include <cstdint>
#include <set>

#include "platform/dos_files.h"

namespace qeltest {

class FaultyFiles final : public dos::FileSystem {
 public:
  FaultyFiles();
  ~FaultyFiles() override;
  FaultyFiles(const FaultyFiles&) = delete;
  FaultyFiles& operator=(const FaultyFiles&) = delete;

  // Faults to come, counted from the call that sets them (1 is the next one).
  void FailReadNumber(int n) { failRead_ = reads_ + n; }
  void FailWriteNumber(int n) { failWrite_ = writes_ + n; }
  // A full disk: writes past this many more bytes come back short.
  void DiskFullAfter(uint32_t bytes) { writeRoom_ = bytes; }
  void FailCreates() { failCreates_ = true; }
  // Closing a file that Create made reports an error; it is closed all the same.
  void FailClosingCreatedFiles() { failCreatedCloses_ = true; }

  int reads() const { return reads_; }
  int writes() const { return writes_; }
  // Handles opened or created and not yet closed.
  int openHandles() const { return static_cast<int>(open_.size()); }

  dos::DosResult<dos::FileHandle> Open(const dos::DosPath& path, uint8_t mode) override;
  dos::DosResult<dos::FileHandle> Create(const dos::DosPath& path, dos::DosAttr attr) override;
  dos::DosResult<uint32_t> Read(dos::FileHandle handle, std::span<uint8_t> buffer) override;
  dos::DosResult<uint32_t> Write(dos::FileHandle handle, std::span<const uint8_t> data) override;
  dos::DosStatus Close(dos::FileHandle handle) override;

  dos::DosResult<uint32_t> Seek(dos::FileHandle handle, int32_t offset,
                                dos::SeekOrigin origin) override {
    return inner_.Seek(handle, offset, origin);
  }
  dos::DosStatus Commit(dos::FileHandle handle) override { return inner_.Commit(handle); }
  dos::DosResult<dos::DosDateTime> GetFileTime(dos::FileHandle handle) override {
    return inner_.GetFileTime(handle);
  }
  dos::DosStatus SetFileTime(dos::FileHandle handle, dos::DosDateTime time) override {
    return inner_.SetFileTime(handle, time);
  }
  dos::DosStatus Delete(const dos::DosPath& path) override { return inner_.Delete(path); }
  dos::DosResult<dos::DosAttr> GetAttributes(const dos::DosPath& path) override {
    return inner_.GetAttributes(path);
  }
  dos::DosStatus SetAttributes(const dos::DosPath& path, dos::DosAttr attr) override {
    return inner_.SetAttributes(path, attr);
  }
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

 private:
  dos::FileSystem& inner_;
  std::set<dos::FileHandle> open_;
  std::set<dos::FileHandle> created_;
  int reads_ = 0;
  int writes_ = 0;
  int failRead_ = 0;
  int failWrite_ = 0;
  int64_t writeRoom_ = -1;  // -1: no limit
  bool failCreates_ = false;
  bool failCreatedCloses_ = false;
};

}  // namespace qeltest
