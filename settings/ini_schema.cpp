#include "settings/ini_schema.h"

namespace qel::settings {

std::string Scope::Section(Group group) const {
  std::string_view common = group == Group::kCommon ? kCommon : kAdvanced;
  return product_ ? name_ + "-" + std::string(common) : std::string(common);
}

bool Scope::Holds(const Key& key) const {
  return key.holders == Holders::kBoth || (key.holders == Holders::kProductOnly) == product_;
}

}  // namespace qel::settings
