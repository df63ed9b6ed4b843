// Reading and writing one setting of QEL.INI where the schema puts it: a
// product's key that both hold falls back on the common value, a common
// key read for a product is the common one, and a product's key has no
// common value.
#pragma once

#include <cstdint>
#include <string_view>

#include "ini/ini_file.h"
#include "platform/dos_string.h"
#include "settings/ini_schema.h"

namespace qel::settings {

// An empty value counts as a missing key and gives the fallback.
dos::Text255 ReadText(const IniFile& ini, const Key& key, const Scope& scope,
                      std::string_view byDefault);
bool ReadSwitch(const IniFile& ini, const Switch& setting, const Scope& scope);
int16_t ReadNumber(const IniFile& ini, const Key& key, const Scope& scope, int16_t byDefault);

// The key's value replaced in its section of the scope, or the key added
// there (the section too, at the end of the file, when it is missing).
void WriteText(IniFile& ini, const Key& key, const Scope& scope, std::string_view value);
// "TRUE" or "FALSE".
void WriteSwitch(IniFile& ini, const Switch& setting, const Scope& scope, bool value);

}  // namespace qel::settings
