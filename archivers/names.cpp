#include "archivers/names.h"

#include <vector>

#include "platform/dos_files.h"
#include "platform/paths.h"

namespace qel::archivers {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    std::size_t start = i;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    if (i > start) parts.push_back(path.substr(start, i - start));
  }
  return parts;
}

}  // namespace

std::string UnsafeNameReason(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (IsSeparator(name.front())) return "an absolute path";
  if (name.find(':') != std::string_view::npos) return "a drive";
  for (std::string_view part : Components(name))
    if (part == "..") return "a \"..\" component";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "control characters";
  // DOS takes them for wildcards: such a name would match other files.
  if (name.find_first_of("*?") != std::string_view::npos) return "wildcards";
  return {};
}

std::string StoredNameOf(std::string_view dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':') dosPath.remove_prefix(2);
  std::string stored;
  for (std::string_view part : Components(dosPath)) {
    if (part == "." || part == "..") continue;
    if (!stored.empty()) stored += '\\';
    stored += part;
  }
  return stored;
}

void SplitSpec(std::string_view spec, std::string& directory, std::string& mask) {
  std::size_t cut = spec.find_last_of("\\/");
  if (cut == std::string_view::npos && spec.size() >= 2 && spec[1] == ':') cut = 1;
  if (cut == std::string_view::npos) {
    directory.clear();
    mask = spec;
    return;
  }
  directory = spec.substr(0, cut + 1);
  mask = spec.substr(cut + 1);
}

std::string_view BaseName(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::string_view ParentOf(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string_view() : name.substr(0, cut);
}

std::string DirectoryOf(std::string_view path) {
  std::size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos || cut < drive) return std::string(path.substr(0, drive));
  if (cut == drive) return std::string(path.substr(0, cut + 1));  // a root keeps its "\"
  return std::string(path.substr(0, cut));
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string joined = dos::AddTrailingBackslash(directory);
  if (!joined.empty() && joined.back() == '/') joined.back() = '\\';
  return joined + std::string(name);
}

std::string CanonicalPath(std::string_view path) {
  dos::FileSystem& files = dos::Files();
  dos::DriveNumber drive = files.CurrentDrive();
  if (path.size() >= 2 && path[1] == ':') {
    drive = static_cast<dos::DriveNumber>(dos::DosUpCase(path[0]) - 'A' + 1);
    path.remove_prefix(2);
  }
  std::string full;
  if (path.empty() || !IsSeparator(path.front())) {
    auto current = files.CurrentDirectory(drive);
    if (current.ok()) full = current.value + "\\";
  }
  full += path;
  std::string canonical(1, static_cast<char>('A' + drive - 1));
  canonical += ":\\";
  std::vector<std::string_view> kept;
  for (std::string_view part : Components(full)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) canonical += '\\';
    canonical += dos::DosUpper(kept[i]);
  }
  return canonical;
}

bool HasProgramExtension(std::string_view name) {
  std::string_view base = BaseName(name);
  std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension = dos::DosUpper(base.substr(dot + 1));
  return extension == "EXE" || extension == "COM" || extension == "BAT";
}

bool MatchesEverything(std::string_view mask) { return mask == "*.*" || mask == "*"; }

bool ToDosPath(std::string_view path, dos::DosPath& dosPath) {
  if (path.size() > dos::DosPath::kMax) return false;
  dosPath = path;
  return true;
}

}  // namespace qel::archivers
