/*
 * Keeps a table of drive letters and host folders, and translates host paths into DOS form by
 * finding the deepest mapped folder that holds them. Parse empties and refills the table, so it
 * has to run before AddProgramDrive and SetStart, which build on its entries. SetStart comes last,
 * because a start folder below the program's folder may be found only once that has a drive.
 */
#include "platform/drive_map.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <vector>

namespace dos {
namespace {

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // With <=, a trailing separator still yields a last empty part, and empty text yields one empty
  // part, so the result always has a first element. The parts are views into the caller's text.
  while (start <= text.size()) {
    std::size_t end = text.find(sep, start);
    if (end == std::string_view::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::optional<uint64_t> ParseBytes(std::string_view text) {
  uint64_t multiplier = 1;
  if (!text.empty()) {
    char suffix = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
    if (suffix == 'k') multiplier = 1024;
    if (suffix == 'm') multiplier = 1024 * 1024;
    if (multiplier != 1) text.remove_suffix(1);
  }
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The digits must fill the whole text: "64k" gives 65536, while "k" alone, "-1" and "6x" give
  // none.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // A size that does not fit in 64 bits is as malformed with a suffix as
  // without one.
  if (value > UINT64_MAX / multiplier) return std::nullopt;
  return value * multiplier;
}

std::string Malformed(std::string_view entry) {
  return "QELDRIVES: malformed entry \"" + std::string(entry) + "\"";
}

// Converts the host rest "a/b" into DOS form "a\b".
std::string HostRestToDos(std::string rest) {
  for (char& c : rest)
    if (c == '/') c = '\\';
  return rest;
}

}  // namespace

bool LiesWithin(const std::string& hostPath, const std::string& hostFolder) {
  // The root already ends in the separator, so the boundary test below would fail for it.
  if (hostFolder == "/") return hostPath.starts_with('/');
  // The character after the prefix must be "/", or "/home/al" would wrongly hold "/home/alice".
  return hostPath.compare(0, hostFolder.size(), hostFolder) == 0 &&
         (hostPath.size() == hostFolder.size() || hostPath[hostFolder.size()] == '/');
}

std::string DriveMap::Parse(std::string_view text) {
  drives_ = {};
  if (text.empty()) text = "C=/";
  for (std::string_view entry : Split(text, ';')) {
    if (entry.empty()) continue;
    std::vector<std::string_view> words = Split(entry, ',');
    std::string_view head = words[0];
    // Three characters are the shortest head, as in "C=/"; this also makes head[1] and
    // folder.front() valid below.
    DriveNumber letter = head.size() >= 3 ? DriveOfLetter(head[0]) : kNoSuchDrive;
    if (letter == kNoSuchDrive || head[1] != '=') return Malformed(entry);
    std::string_view folder = head.substr(2);
    if (folder.front() != '/') return Malformed(entry);
    // A letter may be mapped only once.
    if (Slot(letter)) return Malformed(entry);
    Drive drive;
    drive.hostRoot = StripTrailingSlashes(std::string(folder));
    for (std::size_t i = 1; i < words.size(); ++i) {
      std::string_view word = words[i];
      if (word == "floppy") {
        drive.floppy = true;
      } else if (word.substr(0, 5) == "free=") {
        drive.freeBytes = ParseBytes(word.substr(5));
        if (!drive.freeBytes) return Malformed(entry);
      } else {
        return Malformed(entry);
      }
    }
    Slot(letter) = std::move(drive);
  }
  // C: need not be mapped here; SetStart picks a drive that is.
  current_ = DriveOfLetter('C');
  return {};
}

std::optional<std::pair<DriveNumber, std::string>> DriveMap::Locate(
    const std::string& hostPath) const {
  std::string path = StripTrailingSlashes(hostPath);
  // kCurrentDrive serves as "nothing found yet".
  DriveNumber best = kCurrentDrive;
  std::size_t bestLength = 0;
  for (DriveNumber drive = 1; drive <= kLastDrive; ++drive) {
    const Drive* mapped = Get(drive);
    if (!mapped) continue;
    const std::string& root = mapped->hostRoot;
    // On equal lengths the lower letter stays.
    if (LiesWithin(path, root) && (best == kCurrentDrive || root.size() > bestLength)) {
      best = drive;
      bestLength = root.size();
    }
  }
  if (best == kCurrentDrive) return std::nullopt;
  // Root "/home/u" and path "/home/u/src/a" leave "/src/a", which becomes "src\a"; the root folder
  // itself leaves "".
  std::string rest = path.substr(std::min(bestLength, path.size()));
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return std::make_pair(best, HostRestToDos(rest));
}

std::optional<std::string> DriveMap::ToDos(const std::string& hostPath) const {
  auto located = Locate(hostPath);
  if (!located) return std::nullopt;
  std::string dos(1, LetterOfDrive(located->first));
  return dos + ":\\" + located->second;
}

void DriveMap::AddProgramDrive(const std::string& hostProgramDir) {
  // With all letters taken, the loop ends and nothing is added.
  if (hostProgramDir.empty() || Locate(hostProgramDir)) return;
  for (DriveNumber drive = kLastDrive; drive >= 1; --drive) {
    if (Slot(drive)) continue;
    Slot(drive).emplace().hostRoot = StripTrailingSlashes(hostProgramDir);
    return;
  }
}

void DriveMap::SetStart(const std::string& hostCurrentDir) {
  auto located = hostCurrentDir.empty() ? std::nullopt : Locate(hostCurrentDir);
  if (located) {
    current_ = located->first;
    Slot(current_)->currentDir = located->second;
    return;
  }
  // The start folder lies on no drive, so the lowest mapped letter is used; with an empty table
  // the current drive is unchanged.
  for (DriveNumber drive = 1; drive <= kLastDrive; ++drive) {
    if (Slot(drive)) {
      current_ = drive;
      Slot(drive)->currentDir.clear();
      return;
    }
  }
}

Drive* DriveMap::Get(DriveNumber drive) {
  // The range test comes first because Slot indexes without checking, and 0 would fall before the
  // array.
  if (drive < 1 || drive > kLastDrive || !Slot(drive)) return nullptr;
  return &*Slot(drive);
}

const Drive* DriveMap::Get(DriveNumber drive) const {
  if (drive < 1 || drive > kLastDrive || !drives_[drive - 1]) return nullptr;
  return &*drives_[drive - 1];
}

DriveMap& Drives() {
  // One table shared by all callers, built on the first call.
  static DriveMap map;
  return map;
}

}  // namespace dos
