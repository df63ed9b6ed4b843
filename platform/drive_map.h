// The drive table: which host folder each DOS drive letter stands for, the
// current drive and every drive's current directory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/path_text.h"

namespace dos {

struct Drive {
  std::string hostRoot;  // absolute host folder, no trailing "/" (but "/")
  bool floppy = false;
  std::optional<uint64_t> freeBytes;  // free=N
  std::string currentDir;             // DOS form below the root, "" or "DIR\SUB"
};

class DriveMap {
 public:
  // Parses a QELDRIVES text; empty means C=/. Returns an error message naming
  // QELDRIVES and the bad entry, or an empty string.
  std::string Parse(std::string_view text);
  // When no drive holds the program's folder, maps it as the highest free
  // letter (Z: unless Z is taken).
  void AddProgramDrive(const std::string& hostProgramDir);
  // The current drive becomes the one holding the host folder (longest match),
  // its current directory the rest; otherwise the first drive at its root.
  void SetStart(const std::string& hostCurrentDir);

  // The drive of that number (1 is A:), or none: 0 and a letter not mapped
  // have none. Drives are never counted from 0, so an int is refused.
  Drive* Get(DriveNumber drive);
  const Drive* Get(DriveNumber drive) const;
  Drive* Get(int) = delete;
  const Drive* Get(int) const = delete;
  DriveNumber Current() const { return current_; }
  void SetCurrent(DriveNumber drive) { current_ = drive; }

  // The DOS form ("C:\DIR\SUB") of a host path inside a mapped drive, or none.
  std::optional<std::string> ToDos(const std::string& hostPath) const;
  // The drive holding a host path (longest match) and the rest.
  std::optional<std::pair<DriveNumber, std::string>> Locate(const std::string& hostPath) const;

 private:
  std::optional<Drive>& Slot(DriveNumber drive) { return drives_[drive - 1]; }
  std::array<std::optional<Drive>, kLastDrive> drives_;  // A: first
  DriveNumber current_ = 3;
};

DriveMap& Drives();

// Whether the host path is the host folder or lies below it; both without a
// trailing "/" ("/" itself aside).
bool LiesWithin(const std::string& hostPath, const std::string& hostFolder);

}  // namespace dos
