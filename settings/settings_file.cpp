#include "settings/settings_file.h"

#include <string>

namespace qel::settings {
namespace {

// The scope's own section when it holds the key, given the common value
// (or the default) to fall back on; the fallback alone when it does not.
template <class T, class Get>
T Read(const IniFile& ini, const Key& key, const Scope& scope, T byDefault, Get get) {
  T fallback = byDefault;
  if (scope.IsProduct() && key.holders != Holders::kProductOnly)
    fallback = Read(ini, key, Scope::Common(), byDefault, get);
  if (!scope.Holds(key)) return fallback;
  return get(ini, key.name, scope.Section(key.group), fallback);
}

}  // namespace

dos::Text255 ReadText(const IniFile& ini, const Key& key, const Scope& scope,
                      std::string_view byDefault) {
  return Read(ini, key, scope, dos::Text255(byDefault), IniGetString);
}

bool ReadSwitch(const IniFile& ini, const Switch& setting, const Scope& scope) {
  return Read(ini, setting.key, scope, setting.byDefault, IniGetBool);
}

int16_t ReadNumber(const IniFile& ini, const Key& key, const Scope& scope, int16_t byDefault) {
  return Read(ini, key, scope, byDefault, IniGetInt);
}

void WriteText(IniFile& ini, const Key& key, const Scope& scope, std::string_view value) {
  std::string section = scope.Section(key.group);
  if (!IniReplaceValue(ini, key.name, section, value)) IniAddKey(ini, key.name, section, value);
}

void WriteSwitch(IniFile& ini, const Switch& setting, const Scope& scope, bool value) {
  WriteText(ini, setting.key, scope, value ? "TRUE" : "FALSE");
}

}  // namespace qel::settings
