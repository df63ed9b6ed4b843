#include "settings/product_name.h"

namespace qel::settings {

bool IsValidProductName(std::string_view name) {
  constexpr std::string_view kRefused = "\\/:.*?\"<>|+=;,[] ";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127 ||
        kRefused.find(c) != std::string_view::npos)
      return false;
  return true;
}

}  // namespace qel::settings
