#include "ini/ini_syntax.h"

#include "platform/paths.h"

namespace qel {

std::string IniSectionHeader(std::string_view section) {
  if (!section.empty() && section.front() == '[') return dos::DosUpper(section);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about a
  // literal placed in front of a std::string.
  std::string header(1, '[');
  header.append(section).push_back(']');
  return dos::DosUpper(header);
}

bool IniHeaderMatches(std::string_view line, std::string_view upperHeader) {
  return IniIsHeader(line) && dos::DosUpper(line) == upperHeader;
}

std::string_view IniKeyOf(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return IniTrim(line.substr(0, equals));
}

std::string_view IniValueOf(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return IniTrim(line.substr(equals + 1));
}

}  // namespace qel
