// How a line of an INI file reads: headers, comments, keys and values.
#pragma once

#include <string>
#include <string_view>

#include "ini/ini_line.h"

namespace qel {

// "[NAME]" upper-cased; a name that already starts with "[" is kept as given.
std::string IniSectionHeader(std::string_view section);

inline bool IniIsHeader(std::string_view line) { return !line.empty() && line.front() == '['; }
inline bool IniIsComment(std::string_view line) { return !line.empty() && line.front() == ';'; }
// The whole line must be the upper-cased header: no blanks inside, nothing after.
bool IniHeaderMatches(std::string_view line, std::string_view upperHeader);

// The trimmed text before the first "=" ("" without one) and after it.
std::string_view IniKeyOf(std::string_view line);
std::string_view IniValueOf(std::string_view line);

}  // namespace qel
