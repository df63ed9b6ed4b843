#include "archivers/failure.h"

#include <algorithm>
#include <vector>

#include "archivers/console.h"

namespace qel::archivers {

std::string_view MeaningOf(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "done";
    case Failure::kSkippedMembers:
      return "members left out (unsafe names, unsupported methods)";
    case Failure::kSkippedFiles:
      return "files that could not be read left out";
    case Failure::kNothingToDo:
      return "nothing to do";
    case Failure::kArchiveMissing:
      return "no such archive";
    case Failure::kDamaged:
      return "archive damaged, or not of this kind";
    case Failure::kCutShort:
      return "archive cut short";
    case Failure::kBadCheck:
      return "a member failed its CRC or size check";
    case Failure::kNotMoved:
      return "packed, but a file could not be deleted";
    case Failure::kArchiveReadOnly:
      return "archive read-only";
    case Failure::kCannotWrite:
      return "a file or the archive could not be written";
    case Failure::kDiskFull:
      return "disk full";
    case Failure::kNoMemory:
      return "not enough memory";
    case Failure::kBadCommandLine:
      return "bad command line";
  }
  return "";
}

std::string ExitStatusText(const ExitCodes& codes) {
  std::vector<Failure> kinds;
  for (std::size_t kind = 0; kind < kFailureKinds; ++kind)
    kinds.push_back(static_cast<Failure>(kind));
  std::stable_sort(kinds.begin(), kinds.end(),
                   [&codes](Failure a, Failure b) { return codes[a] < codes[b]; });
  std::string text = "Exit status:";
  std::size_t column = text.size();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about a literal
    // placed in front of a std::string.
    std::string item(1, ' ');
    item.append(std::to_string(codes[kinds[i]])).append(1, ' ').append(MeaningOf(kinds[i]));
    item += i + 1 < kinds.size() ? ";" : ".";
    if (column + item.size() > 76) {
      text += "\n ";
      column = 1;
    }
    text += item;
    column += item.size();
  }
  return text + "\n";
}

void Report::Fail(Failure failure, std::string_view message) {
  Note(failure);
  PrintError(program_.empty() ? std::string(message) : program_ + ": " + std::string(message));
}

}  // namespace qel::archivers
