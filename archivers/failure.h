// What can go wrong in an archiver run. Every program gives each kind an
// exit code of its own, by name; a run that met several kinds ends with the
// code of the gravest, the one latest in this list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
  kBadCommandLine,  // an unknown switch, a missing or surplus operand (stays last)
};

inline constexpr std::size_t kFailureKinds = static_cast<std::size_t>(Failure::kBadCommandLine) + 1;

// What the kind means to a user, for the usage text.
std::string_view MeaningOf(Failure failure);

struct ExitCode {
  Failure failure;
  uint8_t code;
};

// A program's exit code for every kind, each given by name:
//   constexpr ExitCodes kExitCodes = {{Failure::kNone, 0}, {Failure::kDamaged, 3}, ...};
// A kind without a code, or with two, does not compile.
class ExitCodes {
 public:
  consteval ExitCodes(std::initializer_list<ExitCode> codes) {
    std::array<bool, kFailureKinds> given{};
    for (ExitCode entry : codes) {
      auto kind = static_cast<std::size_t>(entry.failure);
      if (kind >= kFailureKinds || given[kind]) throw "a failure kind is given two exit codes";
      given[kind] = true;
      codes_[kind] = entry.code;
    }
    for (bool kindGiven : given)
      if (!kindGiven) throw "a failure kind has no exit code";
  }

  constexpr uint8_t operator[](Failure failure) const {
    return codes_[static_cast<std::size_t>(failure)];
  }

 private:
  std::array<uint8_t, kFailureKinds> codes_{};
};

// The codes of a program without codes of its own to keep (LHA, SQZ,
// HYPER): the kinds numbered in their order, gravest last.
inline constexpr ExitCodes kExitCodesInKindOrder = {
    {Failure::kNone, 0},           {Failure::kSkippedMembers, 1},
    {Failure::kSkippedFiles, 2},   {Failure::kNothingToDo, 3},
    {Failure::kArchiveMissing, 4}, {Failure::kDamaged, 5},
    {Failure::kCutShort, 6},       {Failure::kBadCheck, 7},
    {Failure::kNotMoved, 8},       {Failure::kArchiveReadOnly, 9},
    {Failure::kCannotWrite, 10},   {Failure::kDiskFull, 11},
    {Failure::kNoMemory, 12},      {Failure::kBadCommandLine, 13},
};

// "Exit status: 0 done; 18 ...", the kinds in their codes' order.
std::string ExitStatusText(const ExitCodes& codes);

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
