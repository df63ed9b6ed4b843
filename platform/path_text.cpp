#include "platform/path_text.h"

#include <cctype>

namespace dos {
namespace {

// Each part between the separators, empty ones left out; called on every
// path the file services resolve, so without a list of its own.
template <class Action>
void ForEachPart(std::string_view path, Action action) {
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsPathSeparator(path[i])) ++i;
    std::size_t start = i;
    while (i < path.size() && !IsPathSeparator(path[i])) ++i;
    if (i > start) action(path.substr(start, i - start));
  }
}

}  // namespace

DriveNumber DriveOfLetter(char letter) {
  char upper = DosUpCase(letter);
  if (upper < 'A' || upper > 'Z') return kNoSuchDrive;
  return static_cast<DriveNumber>(upper - 'A' + 1);
}

char LetterOfDrive(DriveNumber drive) { return static_cast<char>('A' + drive - 1); }

bool HasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

DriveNumber DriveNamedIn(std::string_view path) {
  return HasDrive(path) ? DriveOfLetter(path[0]) : kCurrentDrive;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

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

std::string_view WithoutTrailingBackslash(std::string_view path) {
  bool root = path.size() >= 2 && path[path.size() - 2] == ':';
  bool lone = path.size() == 1;
  if (!root && !lone && !path.empty() && IsPathSeparator(path.back())) path.remove_suffix(1);
  return path;
}

PathText TrimTrailingBackslash(std::string_view path) {
  return PathText(WithoutTrailingBackslash(path.substr(0, PathText::kMax)));
}

std::string_view BaseName(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string DirectoryOf(std::string_view path) {
  std::size_t drive = HasDrive(path) ? 2 : 0;
  std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos || cut < drive) return std::string(path.substr(0, drive));
  if (cut == drive) return std::string(path.substr(0, cut + 1));  // a root keeps its "\"
  return std::string(path.substr(0, cut));
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  std::string joined(directory);
  if (joined.back() == '/') joined.back() = '\\';
  return AddTrailingBackslash(joined) + std::string(name);
}

void SplitSpec(std::string_view spec, std::string& directory, std::string& mask) {
  std::size_t cut = spec.find_last_of("\\/");
  if (cut == std::string_view::npos && HasDrive(spec)) cut = 1;
  if (cut == std::string_view::npos) {
    directory.clear();
    mask = spec;
    return;
  }
  directory = spec.substr(0, cut + 1);
  mask = spec.substr(cut + 1);
}

std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  ForEachPart(path, [&parts](std::string_view part) { parts.push_back(part); });
  return parts;
}

std::string JoinParts(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += '\\';
    joined += part;
  }
  return joined;
}

bool HasExtension(std::string_view path) {
  return BaseName(path).find('.') != std::string_view::npos;
}

void AppendResolvedParts(std::string_view path, std::vector<std::string>& parts) {
  ForEachPart(path, [&parts](std::string_view part) {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part != ".") {
      parts.emplace_back(part);
    }
  });
}

std::string_view ExtensionOf(std::string_view path) {
  std::string_view name = BaseName(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool IsBareFileName(std::string_view path) {
  return path.find_first_of(":\\/") == std::string_view::npos;
}

bool MatchesEverything(std::string_view mask) { return mask == "*.*" || mask == "*"; }

bool IsDosName(std::string_view hostName) {
  return hostName.find_first_of("\\/:") == std::string_view::npos;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (MatchesEverything(pattern)) return true;
  if (!pattern.empty() && pattern.back() == '.' && pattern.find('.') == pattern.size() - 1) {
    // "NAME." and "*." match names without an extension.
    if (name.find('.') != std::string_view::npos && name != "." && name != "..") return false;
    pattern.remove_suffix(1);
  }
  // Iterative glob: * any run, ? one character.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                  std::tolower(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?' || pattern[p] == '.')) ++p;
  return p == pattern.size();
}

}  // namespace dos
