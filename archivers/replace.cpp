#include "archivers/replace.h"

#include <vector>

#include "platform/dos_files.h"
#include "platform/paths.h"

namespace qel::archivers {
namespace {

Outcome CannotWrite(std::string message, dos::ErrorCode error) {
  return {Failure::kCannotWrite, message + " (DOS error " + std::to_string(error) + ")"};
}

// Copies `from` beside `archive` under a temporary name, commits it and
// puts it in the archive's place.
Outcome CopyInPlace(const std::string& from, const std::string& archive) {
  InputFile input;
  if (!input.Open(dos::DosPath(from))) return CannotWrite("Cannot read " + from, input.error());
  std::string home = dos::DirectoryOf(archive);
  DiskRoom room(archive);
  OutputFile output;
  if (!output.CreateTemporary(home, 0, &room))
    return CannotWrite("Cannot create a file in " + home, output.error());
  std::vector<uint8_t> buffer(1 << 20);
  for (uint64_t offset = 0;;) {
    uint32_t got = 0;
    if (!input.ReadAt(offset, buffer, got))
      return CannotWrite("Cannot read " + from, input.error());
    if (got == 0) break;
    if (!output.Write(std::span(buffer).first(got))) break;
    offset += got;
  }
  input.Close();
  if (output.failure() == Failure::kNone && output.Finish(true)) {
    if (output.PlaceAs(dos::DosPath(archive))) return {};
    return CannotWrite("Cannot put the new archive in place of " + archive, output.error());
  }
  if (output.failure() == Failure::kDiskFull) return {Failure::kDiskFull, "Disk full: " + home};
  return CannotWrite("Cannot write in " + home, output.error());
}

// The archive's new name on the disk, so that what a move deletes next
// can never be gone from the disk while the archive holding it is not yet
// there under its name (a rename waits in the folder until it is written).
Outcome CommitFolder(const std::string& archive) {
  std::string folder = dos::DirectoryOf(archive);
  dos::DosStatus committed =
      dos::Files().CommitDirectory(dos::DosPath(folder.empty() ? "." : folder));
  if (committed.ok()) return {};
  return CannotWrite("Cannot commit the folder of " + archive, committed.error);
}

}  // namespace

Outcome ReplaceArchive(const std::string& built, const std::string& archive) {
  dos::FileSystem& files = dos::Files();
  dos::ErrorCode error = dos::kNotSameDevice;
  if (dos::DriveOf(built) == dos::DriveOf(archive)) {
    error = files.RenameOver(dos::DosPath(built), dos::DosPath(archive)).error;
    if (error == dos::kNoError) {
      ForgetAtExit(built);
      return CommitFolder(archive);
    }
  }
  // Another drive, or another host file system under the same one.
  Outcome placed = error == dos::kNotSameDevice
                       ? CopyInPlace(built, archive)
                       : CannotWrite("Cannot put the new archive in place of " + archive, error);
  files.Delete(dos::DosPath(built));
  ForgetAtExit(built);
  return placed.ok() ? CommitFolder(archive) : placed;
}

}  // namespace qel::archivers
