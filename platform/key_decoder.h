// PC keys, as the BIOS gives them (character and scan code), and their
// decoding from what a terminal sends. Pure functions, no terminal needed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct PcKey {
  uint8_t ch = 0;    // the character; 0 for an extended key
  uint8_t scan = 0;  // the key's scan code
  bool operator==(const PcKey&) const = default;
};

enum class KeyDecode {
  kKey,         // `key` was decoded from the first `length` bytes
  kIncomplete,  // the bytes may be the start of a longer sequence
  kIgnored,     // the first `length` bytes mean no PC key; drop them
};

struct DecodedKey {
  KeyDecode status = KeyDecode::kIgnored;
  PcKey key;
  std::size_t length = 0;
};

// Decodes the first key of the bytes. With `final` set no more bytes will
// come soon, so an incomplete sequence is taken for what it is (a lone ESC
// is the Esc key).
DecodedKey DecodeTerminalKey(std::string_view bytes, bool final = false);

// The PC key that types a code page 437 character (scan 0 when no key of a
// US keyboard has it).
PcKey KeyForCharacter(uint8_t ch);

// QELKEYS: plain characters (UTF-8) stand for themselves, <Name> names a
// key, << is a "<". Sets `error` and answers none for a text it cannot read.
std::optional<std::vector<PcKey>> ParseTypedKeys(std::string_view text, std::string& error);

}  // namespace dos
