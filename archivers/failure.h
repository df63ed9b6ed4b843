// What can go wrong in an archiver run. Every program maps each kind to one
// exit code of its own; a run that met several kinds ends with the code of
// the gravest, the one latest in this list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel::archivers {

enum class Failure : uint8_t {
  kNone,
  kSkippedMembers,   // members not extracted: unsafe names, unsupported methods
  kSkippedFiles,     // source files that could not be read, left out
  kNothingToDo,      // no file matched, or nothing needed doing
  kArchiveMissing,   // the archive named does not exist
  kDamaged,          // the archive's structure is damaged, or not of this kind
  kCutShort,         // the archive ends before its directory does
  kBadCheck,         // a member failed its CRC or size check
  kNotMoved,         // a packed file could not be deleted after a move
  kArchiveReadOnly,  // the archive may not be replaced
  kCannotWrite,      // a file or the archive could not be created or written
  kDiskFull,         // the drive has no room for what must be written
  kNoMemory,
  kBadCommandLine,  // an unknown switch, a missing or surplus operand
};

inline constexpr std::size_t kFailureKinds = static_cast<std::size_t>(Failure::kBadCommandLine) + 1;

// One exit code per kind, indexed by the Failure's value.
using ExitCodes = std::array<uint8_t, kFailureKinds>;

constexpr Failure Graver(Failure a, Failure b) { return a > b ? a : b; }

// What the run met so far, and the messages that told the user.
class Report {
 public:
  // Writes "program: message" to standard error and remembers the kind.
  void Fail(Failure failure, std::string_view message);
  // Remembers the kind; the caller has told the user already.
  void Note(Failure failure) { worst_ = Graver(worst_, failure); }

  Failure worst() const { return worst_; }
  bool ok() const { return worst_ == Failure::kNone; }

  void SetProgram(std::string_view program) { program_ = program; }

 private:
  Failure worst_ = Failure::kNone;
  std::string program_;
};

}  // namespace qel::archivers
