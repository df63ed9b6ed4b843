// Reading and writing files through the DOS services, in large blocks, with
// the room a drive has kept count of, so that a full disk is told apart
// from other write failures.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "archivers/failure.h"
#include "platform/dos_files.h"

namespace qel::archivers {

// The room left on a drive for what a run writes: the free space the drive
// reported at the start, unless that is the capped figure DOS gives for a
// large drive. Shared by every file written to the drive, from any thread.
class DiskRoom {
 public:
  // The drive of a DOS path (the current drive when it names none).
  explicit DiskRoom(std::string_view path);
  DiskRoom(const DiskRoom&) = delete;
  DiskRoom& operator=(const DiskRoom&) = delete;

  bool Take(uint64_t bytes);
  void Give(uint64_t bytes);
  dos::DriveNumber drive() const { return drive_; }

 private:
  dos::DriveNumber drive_;
  bool limited_ = false;
  std::atomic<int64_t> left_{0};
};

class InputFile {
 public:
  InputFile() = default;
  ~InputFile() { Close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool Open(const dos::DosPath& path);
  // Takes a handle opened elsewhere (a file in a host tool's scratch
  // folder); false with its error when it is none.
  bool Take(dos::DosResult<dos::FileHandle> handle);
  void Close();
  bool is_open() const { return open_; }
  uint64_t size() const { return size_; }
  dos::ErrorCode error() const { return error_; }

  // Reads at the position, or from an offset; `got` is short only at the end.
  bool Read(std::span<uint8_t> into, uint32_t& got);
  bool ReadAt(uint64_t offset, std::span<uint8_t> into, uint32_t& got);
  // Exactly this many bytes from the offset; false when the file ends first.
  // The position stays where it is, so several threads may read at once.
  bool ReadExactly(uint64_t offset, std::span<uint8_t> into);

 private:
  dos::FileHandle handle_ = 0;
  bool open_ = false;
  uint64_t size_ = 0;
  dos::ErrorCode error_ = dos::kNoError;
};

// The whole of a file of at most `limit` bytes (more is left unread);
// `expected` is the size it was found with. False on a read error.
bool ReadWholeFile(const dos::DosPath& path, uint32_t expected, uint32_t limit,
                   std::vector<uint8_t>& data, dos::ErrorCode& error);

// A new file, written in large blocks. It is whole only once Finish has
// succeeded: a file that is abandoned, or dropped before Finish, is deleted.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates (or truncates) the file; `room` counts what it writes.
  bool Create(const dos::DosPath& path, DiskRoom* room);
  // Creates a new file of a temporary name in `directory` (temporaries.h),
  // to be put in place by PlaceAs once finished, and deleted otherwise.
  bool CreateTemporary(std::string_view directory, std::size_t tag, DiskRoom* room);
  // Creates a new file with no name yet in `directory`, which nothing else
  // can reach and which is gone, whatever ends the program, until PlaceAs
  // names it; false where the host cannot make one.
  bool CreateUnnamed(std::string_view directory, DiskRoom* room);
  // Takes a handle created elsewhere (a file in a host tool's scratch
  // folder, which goes with the folder): one that fails is closed, and left
  // to the folder.
  bool Take(dos::DosResult<dos::FileHandle> handle);
  bool Write(std::span<const uint8_t> data);
  // Writes over bytes written before, and goes on at the end.
  bool WriteAt(uint64_t offset, std::span<const uint8_t> data);
  // Goes back to an offset written before, to write on from there: what
  // lay beyond it is cut off by Finish, unless written over by then.
  bool Rewind(uint64_t offset);
  uint64_t Position() const { return position_; }

  // The permission bits the open file has now.
  std::optional<uint16_t> Permissions() const;

  // Writes what is buffered, commits it to the disk when asked, sets the
  // file's date, permission bits and attributes when given, and closes (an
  // unnamed file once PlaceAs has named it). False: the file is deleted.
  bool Finish(bool commit, std::optional<dos::DosDateTime> time = std::nullopt,
              std::optional<uint16_t> permissions = std::nullopt,
              std::optional<dos::DosAttr> attributes = std::nullopt);
  // A finished temporary or unnamed file takes the place of `name`
  // (replacing a file of that name in one step). False: it is deleted.
  bool PlaceAs(const dos::DosPath& name);
  // Closes and deletes the file, if one is open, or a finished temporary
  // one that was not put in place.
  void Abandon();

  // Why the last call failed: kDiskFull or kCannotWrite.
  Failure failure() const { return failure_; }
  dos::ErrorCode error() const { return error_; }
  const dos::DosPath& path() const { return path_; }

 private:
  void Forget();
  bool NameAside(const dos::DosPath& name);

  bool Flush();
  bool Put(std::span<const uint8_t> data);
  bool Fail(Failure failure, dos::ErrorCode error);

  dos::FileHandle handle_ = 0;
  bool open_ = false;
  dos::DosPath path_;
  bool temporary_ = false;  // path_ is a temporary name, deleted unless placed
  bool unnamed_ = false;    // no name yet: it vanishes unless placed
  DiskRoom* room_ = nullptr;
  std::vector<uint8_t> buffer_;
  uint64_t position_ = 0;  // bytes written, buffered ones included
  uint64_t end_ = 0;       // where the file ends, when Rewind went back from there
  uint64_t taken_ = 0;     // bytes taken from the room
  Failure failure_ = Failure::kNone;
  dos::ErrorCode error_ = dos::kNoError;
};

// Deletes a file whatever its attributes, which stay as they are for the
// file's other names or a link's target; a link goes itself, whatever it
// leads to. A file that an open holds with a
// deny (error 32) is left as it is, attributes and all.
dos::DosStatus DeleteFile(const dos::DosPath& path);
// DeleteFile for each path, on `threads` workers beside the caller's; the
// outcome of each, in order.
std::vector<dos::DosStatus> DeleteFiles(const std::vector<dos::DosPath>& paths, int threads);

// Seeks a handle to an offset anywhere in a file, of any size: the handle
// then reads on past 4 GiB, as the archivers read the whole of a file.
dos::DosStatus SeekTo(dos::FileHandle handle, uint64_t offset);

}  // namespace qel::archivers
