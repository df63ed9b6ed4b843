#include "platform/paths.h"

#include "platform/dos_files.h"
#include "platform/environment.h"

namespace dos {

namespace detail {
std::string& ProgramDirectoryStorage() {
  static std::string directory;
  return directory;
}
}  // namespace detail

char DosUpCase(char c) {
  // Capitals of the code page 437 letters 128 to 165, as the DOS country
  // table gives them: accented small letters without an accented capital
  // lose their accent.
  static const unsigned char kUpper[38] = {128, 154, 144, 'A', 142, 'A', 143, 128, 'E', 'E',
                                           'E', 'I', 'I', 'I', 142, 143, 144, 146, 146, 'O',
                                           153, 'O', 'U', 'U', 'Y', 153, 154, 155, 156, 157,
                                           158, 159, 'A', 'I', 'O', 'U', 165, 165};
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
  if (u >= 128 && u <= 165) return static_cast<char>(kUpper[u - 128]);
  return c;
}

std::string DosUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = DosUpCase(c);
  return upper;
}

std::string AddTrailingBackslash(std::string_view text) {
  std::string result(text);
  if (!result.empty() && result.back() != '\\' && result.back() != ':') result += '\\';
  return result;
}

namespace {

std::string DirectoryTextOf(DriveNumber drive) {
  std::string text(1, static_cast<char>('A' + drive - 1));
  text += ":\\";
  auto current = Files().CurrentDirectory(drive);
  if (current.ok()) text += current.value;
  return text;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDirectory(std::string_view path) {
  auto attr = Files().GetAttributes(DosPath(path));
  return attr.ok() && attr.value.Directory();
}

}  // namespace

std::string CurrentDirectoryText() { return DirectoryTextOf(Files().CurrentDrive()); }

bool SetCurrentDirectoryAndDrive(std::string_view directory) {
  FileSystem& files = Files();
  if (directory.size() >= 2 && directory[1] == ':') {
    DriveNumber drive = static_cast<DriveNumber>(DosUpCase(directory[0]) - 'A' + 1);
    if (!files.DriveExists(drive)) return false;
    DriveNumber previous = files.CurrentDrive();
    if (!files.SetCurrentDrive(drive).ok()) return false;
    if (directory.size() == 2) return true;
    if (files.ChangeDirectory(DosPath(directory)).ok()) return true;
    files.SetCurrentDrive(previous);
    return false;
  }
  return files.ChangeDirectory(DosPath(directory)).ok();
}

PathText ExpandPath(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return PathText(path);
  if (path.size() >= 2 && path[1] == ':') {
    DriveNumber drive = static_cast<DriveNumber>(DosUpCase(path[0]) - 'A' + 1);
    std::string base =
        drive >= 1 && drive <= 26 ? DirectoryTextOf(drive) : std::string(path.substr(0, 2)) + "\\";
    return PathText(AddTrailingBackslash(base) + std::string(path.substr(2)));
  }
  std::string current = CurrentDirectoryText();
  if (!path.empty() && IsSeparator(path[0]))
    return PathText(current.substr(0, 2) + std::string(path));
  return PathText(AddTrailingBackslash(current) + std::string(path));
}

bool DirectoryExists(std::string_view directory) {
  return !directory.empty() && IsDirectory(directory);
}

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  auto attr = Files().GetAttributes(DosPath(path));
  return attr.ok() && !attr.value.Directory() && !attr.value.Has(DosAttr::kVolumeLabel);
}

namespace {

// A search hit: a file, or an entry that is there but is no ordinary file
// (a FIFO or device), which ends the search and then cannot be opened.
bool LocateHit(std::string_view path) {
  auto attr = Files().GetAttributes(DosPath(path));
  if (!attr.ok()) return attr.error == kAccessDenied;
  return !attr.value.Directory() && !attr.value.Has(DosAttr::kVolumeLabel);
}

}  // namespace

PathText LocateFile(std::string_view name) {
  if (name.empty()) return {};
  if (LocateHit(name)) return PathText(name);
  std::vector<std::string> directories{ProgramDirectory()};
  std::string path = GetEnv("PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) directories.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& directory : directories) {
    if (directory.empty()) continue;
    std::string candidate = AddTrailingBackslash(directory) + std::string(name);
    if (LocateHit(candidate)) return PathText(candidate);
  }
  return {};
}

std::string ProgramDirectory() { return detail::ProgramDirectoryStorage(); }

}  // namespace dos
