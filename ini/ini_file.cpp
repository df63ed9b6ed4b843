// Finding keys and sections, changing lines and writing the file back.
#include "ini/ini_file.h"

#include <string>

#include "ini/ini_syntax.h"
#include "platform/paths.h"

namespace qel {
namespace {

using LineIt = std::list<IniLine>::const_iterator;

LineIt FindKeyLine(const IniFile& ini, std::string_view key, std::string_view section) {
  std::string header = IniSectionHeader(section);
  std::string upperKey = dos::DosUpper(key);
  bool inside = false;
  for (auto it = ini.Lines.begin(); it != ini.Lines.end(); ++it) {
    std::string_view line = it->text();
    if (IniIsHeader(line)) {
      if (IniHeaderMatches(line, header)) {
        inside = true;
      } else if (inside) {
        break;  // a later section of the same name is not searched
      }
    } else if (inside && !line.empty() && !IniIsComment(line) &&
               dos::DosUpper(IniKeyOf(line)) == upperKey) {
      return it;
    }
  }
  return ini.Lines.end();
}

LineIt FindSectionEndLine(const IniFile& ini, std::string_view upperHeader) {
  bool found = false;
  LineIt previous = ini.Lines.end();
  for (auto it = ini.Lines.begin(); it != ini.Lines.end(); previous = it++) {
    std::string_view line = it->text();
    if (!IniIsHeader(line)) continue;
    if (IniHeaderMatches(line, upperHeader)) {
      found = true;
    } else if (found) {
      return previous;
    }
  }
  return found ? previous : ini.Lines.end();
}

const IniLine* LineOrNull(const IniFile& ini, LineIt it) {
  return it == ini.Lines.end() ? nullptr : &*it;
}

// Every change goes to disk at once, unless the file is held for one
// update that writes it once at its end; until a write succeeds the change
// is dirty, so that closing tries again.
bool Commit(IniFile& ini) {
  ini.Dirty = true;
  if (!ini.Held) IniFlush(ini);
  return true;
}

}  // namespace

const IniLine* IniFindKey(const IniFile& ini, std::string_view key, std::string_view section) {
  return LineOrNull(ini, FindKeyLine(ini, key, section));
}

const IniLine* IniFindSectionEnd(const IniFile& ini, std::string_view section) {
  return LineOrNull(ini, FindSectionEndLine(ini, IniSectionHeader(section)));
}

bool IniReplaceValue(IniFile& ini, std::string_view key, std::string_view section,
                     std::string_view value) {
  if (ini.SkipComments) return false;
  LineIt found = FindKeyLine(ini, key, section);
  if (found == ini.Lines.end()) return false;
  auto line = ini.Lines.erase(found, found);  // the same line, writable
  std::string_view old = line->text();
  dos::Text255 text(old.substr(0, old.find('=') + 1));
  text += value;
  if (!line->SetText(text)) return false;
  return Commit(ini);
}

bool IniAddKey(IniFile& ini, std::string_view key, std::string_view section,
               std::string_view value) {
  if (ini.SkipComments) return false;
  std::string header = IniSectionHeader(section);
  LineIt at = FindSectionEndLine(ini, header);
  if (at == ini.Lines.end()) {
    IniLine added;
    if (!added.SetText(header)) return false;
    ini.Lines.push_back(std::move(added));
    at = std::prev(ini.Lines.end());
  }
  IniLine added;
  dos::Text255 text(key);
  text += "=";
  text += value;
  if (!added.SetText(text)) return false;
  ini.Lines.insert(std::next(at), std::move(added));
  return Commit(ini);
}

}  // namespace qel
