#include "ini/ini_line.h"

#include <cstring>

#include "platform/dos_string.h"

namespace qel {

bool IniLine::SetText(std::string_view text) {
  text = text.substr(0, dos::Text255::kMax);
  if (text.empty()) {
    block_.Release();
    return true;
  }
  dos::HeapBlock block = dos::TheHeap().Allocate(static_cast<uint32_t>(text.size()));
  if (!block) return false;
  std::memcpy(block.data(), text.data(), text.size());
  block_ = std::move(block);
  return true;
}

std::string_view IniTrim(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace qel
