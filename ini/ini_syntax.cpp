#include "ini/ini_syntax.h"

#include "platform/paths.h"

namespace qel {

std::string IniSectionHeader(std::string_view section) {
  if (!section.empty() && section.front() == '[') return dos::DosUpper(section);
  return dos::DosUpper("[" + std::string(section) + "]");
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
