/*
 * Joins and tests short texts for the settings file: section names, archive kinds, path parts.
 * Only the search for an archiver's default program goes to the platform.
 */
#include "launcher/ini_schema.h"

#include "platform/paths.h"

namespace qel::schema {

std::string ProductCommon(std::string_view productName) {
  return std::string(productName) + "-Common";
}

std::string ProductAdvanced(std::string_view productName) {
  return std::string(productName) + "-Advanced";
}

bool IsArchiveKind(std::string_view kind) {
  return kind == "ZIP" || kind == "ARJ" || kind == "LZH" || kind == "SQZ" || kind == "HYP";
}

dos::PathText LocateDefaultProgram(const ArchiverKeys& archiver) {
  for (const char* program : archiver.programs) {
    // An archiver with a single default program has null in its second slot.
    if (!program) continue;
    dos::PathText found = dos::LocateFile(program);
    if (!found.empty()) return found;
  }
  return {};
}

bool IsBareFileName(std::string_view path) {
  return path.find_first_of(":\\/") == std::string_view::npos;
}

std::string_view ExtensionOf(std::string_view path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.find_last_of("\\/");
  // A dot before the last slash belongs to a directory name: "C:\A.B\RUN" gives an empty text,
  // while "C:\A.B\RUN.EXE" gives "EXE".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) return {};
  return path.substr(dot + 1, 3);
}

bool IsProgramExtension(std::string_view extension) {
  return extension == "BAT" || extension == "COM" || extension == "EXE";
}

}  // namespace qel::schema
