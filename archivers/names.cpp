#include "archivers/names.h"

#include "platform/path_text.h"

namespace qel::archivers {

std::string UnsafeLinkReason(std::string_view name, std::string_view target,
                             const std::function<bool(const std::string&)>& isLink) {
  if (target.empty()) return "an empty target";
  if (dos::IsPathSeparator(target.front()) || target.find(':') != std::string_view::npos)
    return "a target outside the folder";
  for (char c : target)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "control characters";
  std::vector<std::string> place;
  const std::string folder = dos::DirectoryOf(name);
  for (std::string_view part : dos::PathParts(folder)) place.emplace_back(part);
  for (std::string_view part : dos::PathParts(target)) {
    if (part == ".") continue;
    if (part != "..") {
      place.emplace_back(part);
      continue;
    }
    if (place.empty()) return "a target outside the folder";
    if (isLink(dos::JoinParts(place))) return "a target that goes back out of a link";
    place.pop_back();
  }
  return {};
}

std::string StoredNameOf(std::string_view dosPath) {
  if (dos::HasDrive(dosPath)) dosPath.remove_prefix(2);
  std::string stored;
  for (std::string_view part : dos::PathParts(dosPath)) {
    if (part == "." || part == "..") continue;
    if (!stored.empty()) stored += '\\';
    stored += part;
  }
  return stored;
}

bool HasProgramExtension(std::string_view name) {
  std::string extension = dos::DosUpper(dos::ExtensionOf(name));
  return extension == "EXE" || extension == "COM" || extension == "BAT";
}

}  // namespace qel::archivers
