#include "archive/arc_names.h"

#include <algorithm>

#include "platform/paths.h"

namespace qel {

namespace {
constexpr std::size_t kFileNamePartMax = 64;

std::size_t LastSeparator(std::string_view s) { return s.find_last_of("\\:"); }
}  // namespace

void ReplaceChar(std::string& s, char from, char to, std::size_t first, std::size_t last) {
  last = std::min(last, s.size());
  first = std::max<std::size_t>(first, 1);
  char match = dos::DosUpCase(from);
  for (std::size_t i = first; i <= last; ++i)
    if (dos::DosUpCase(s[i - 1]) == match) s[i - 1] = to;
}

bool IsFileNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u <= 32 || u >= 127) return false;
  return std::string_view("\"+,/;<=>[]|").find(c) == std::string_view::npos;
}

bool IsNationalLetter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 129 && u <= 154) || (u >= 160 && u <= 165);
}

std::string FileNamePart(std::string_view s) {
  std::size_t at = LastSeparator(s);
  std::string_view part = at == std::string_view::npos ? s : s.substr(at + 1);
  return std::string(part.substr(0, kFileNamePartMax));
}

std::string DirectoryPart(std::string_view s) {
  std::size_t at = LastSeparator(s);
  if (at == std::string_view::npos) return "";
  if (at == 0 || s[at] == ':' || s[at - 1] == ':') return std::string(s.substr(0, at + 1));
  return std::string(s.substr(0, at));
}

bool PassesNameTest(std::string_view name) {
  std::string candidate(name);
  std::replace(candidate.begin(), candidate.end(), '/', '\\');
  std::string part = FileNamePart(candidate);
  if (part.empty()) return false;
  return std::all_of(part.begin(), part.end(), [](char c) {
    char upper = dos::DosUpCase(c);
    return IsFileNameChar(upper) || IsNationalLetter(upper);
  });
}

}  // namespace qel
