#include "archivers/replace.h"

#include <cstdio>
#include <random>
#include <vector>

#include "archivers/names.h"
#include "platform/dos_files.h"
#include "platform/startup.h"

namespace qel::archivers {
namespace {

Outcome CannotWrite(std::string message, dos::ErrorCode error) {
  return {Failure::kCannotWrite, message + " (DOS error " + std::to_string(error) + ")"};
}

// Copies `from` to the new file `to`, committed to the disk.
Outcome CopyCommitted(const std::string& from, const std::string& to) {
  InputFile input;
  if (!input.Open(dos::DosPath(from))) return CannotWrite("Cannot read " + from, input.error());
  DiskRoom room(to);
  OutputFile output;
  if (!output.Create(dos::DosPath(to), &room))
    return CannotWrite("Cannot create " + to, output.error());
  std::vector<uint8_t> buffer(1 << 20);
  for (uint32_t offset = 0;;) {
    uint32_t got = 0;
    if (!input.ReadAt(offset, buffer, got))
      return CannotWrite("Cannot read " + from, input.error());
    if (got == 0) break;
    if (!output.Write(std::span(buffer).first(got))) break;
    offset += got;
  }
  if (output.failure() == Failure::kNone && output.Finish(true)) return {};
  if (output.failure() == Failure::kDiskFull) return {Failure::kDiskFull, "Disk full: " + to};
  return CannotWrite("Cannot write " + to, output.error());
}

}  // namespace

void DeleteAtExit(const std::string& path) {
  dos::AddExitHandler([path] { dos::Files().Delete(dos::DosPath(path)); });
}

std::string UniqueName(std::string_view directory, std::size_t tag) {
  static const std::size_t run = std::random_device()();
  for (int n = 1; n <= 999; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "~Q%06zX.%03d", (run + tag) & 0xFFFFFF, n);
    std::string path = JoinPath(directory, name);
    dos::DosPath dosPath;
    if (!ToDosPath(path, dosPath)) return {};
    dos::ErrorCode error = dos::Files().GetAttributes(dosPath).error;
    if (error == dos::kFileNotFound) return path;
    if (error != dos::kNoError) return {};  // the directory itself is not there
  }
  return {};
}

Outcome ReplaceArchive(const std::string& built, const std::string& archive, bool oldExists) {
  dos::FileSystem& files = dos::Files();
  std::string ready = built;
  std::string home = DirectoryOf(archive);
  if (DriveOf(built) != DriveOf(archive)) {
    ready = UniqueName(home);
    if (!ready.empty()) DeleteAtExit(ready);
    Outcome copied = ready.empty()
                         ? Outcome{Failure::kCannotWrite, "No free temporary name in " + home}
                         : CopyCommitted(built, ready);
    files.Delete(dos::DosPath(built));
    if (!copied.ok()) return copied;
  }
  std::string aside;
  if (oldExists) {
    aside = UniqueName(home);
    dos::DosStatus moved = aside.empty() ? dos::Failed(dos::kAccessDenied)
                                         : files.Rename(dos::DosPath(archive), dos::DosPath(aside));
    if (!moved.ok()) {
      files.Delete(dos::DosPath(ready));
      return CannotWrite("Cannot replace " + archive, moved.error);
    }
  }
  dos::DosStatus placed = files.Rename(dos::DosPath(ready), dos::DosPath(archive));
  if (!placed.ok()) {
    if (!aside.empty()) files.Rename(dos::DosPath(aside), dos::DosPath(archive));
    files.Delete(dos::DosPath(ready));
    return CannotWrite("Cannot put the new archive in place of " + archive, placed.error);
  }
  if (!aside.empty()) files.Delete(dos::DosPath(aside));
  return {};
}

}  // namespace qel::archivers
