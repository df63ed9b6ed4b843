#include "platform/key_decoder.h"

#include <strings.h>

#include <array>
#include <cctype>

#include "platform/cp437.h"

namespace dos {
namespace {

constexpr uint8_t kEsc = 0x1B;

// Scan codes of a US keyboard, by the characters its rows type.
struct KeyRow {
  const char* plain;
  const char* shifted;
  uint8_t firstScan;
};
constexpr KeyRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

uint8_t ScanOf(char c) {
  if (c == ' ') return 0x39;
  for (const KeyRow& row : kRows)
    for (int i = 0; row.plain[i]; ++i)
      if (row.plain[i] == c || row.shifted[i] == c) return static_cast<uint8_t>(row.firstScan + i);
  return 0;
}

// Cursor-block keys: the final byte (and number before "~") of their CSI
// sequence, the plain scan code and the Ctrl one.
struct NavKey {
  char final;
  int number;
  uint8_t scan, ctrlScan;
};
constexpr NavKey kNavKeys[] = {
    {'A', 0, 0x48, 0x8D}, {'B', 0, 0x50, 0x91}, {'C', 0, 0x4D, 0x74}, {'D', 0, 0x4B, 0x73},
    {'H', 0, 0x47, 0x77}, {'F', 0, 0x4F, 0x75}, {'~', 1, 0x47, 0x77}, {'~', 7, 0x47, 0x77},
    {'~', 4, 0x4F, 0x75}, {'~', 8, 0x4F, 0x75}, {'~', 2, 0x52, 0x92}, {'~', 3, 0x53, 0x93},
    {'~', 5, 0x49, 0x84}, {'~', 6, 0x51, 0x76},
};

// Function key n (1-12) as "~" numbers.
constexpr int kFunctionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};

PcKey FunctionKey(int n, int modifiers) {
  bool shift = modifiers & 1, alt = modifiers & 2, ctrl = modifiers & 4;
  if (n <= 10) {
    int base = ctrl ? 0x5E : alt ? 0x68 : shift ? 0x54 : 0x3B;
    return {0, static_cast<uint8_t>(base + n - 1)};
  }
  int base = ctrl ? 0x89 : alt ? 0x8B : shift ? 0x87 : 0x85;
  return {0, static_cast<uint8_t>(base + n - 11)};
}

DecodedKey Key(PcKey key, std::size_t length) { return {KeyDecode::kKey, key, length}; }
DecodedKey Ignored(std::size_t length) { return {KeyDecode::kIgnored, {}, length}; }
DecodedKey Incomplete() { return {KeyDecode::kIncomplete, {}, 0}; }

// The key of a CSI or SS3 sequence from its final byte and parameters.
std::optional<PcKey> SequenceKey(char final, int number, int modifiers) {
  bool ctrl = modifiers & 4;
  if (final == 'Z') return PcKey{0, 0x0F};
  if (final == 'M' && number == 0) return PcKey{13, 0x1C};
  if (final >= 'P' && final <= 'S' && number <= 1) return FunctionKey(final - 'P' + 1, modifiers);
  if (final == '~')
    for (int n = 0; n < 12; ++n)
      if (kFunctionNumbers[n] == number) return FunctionKey(n + 1, modifiers);
  for (const NavKey& nav : kNavKeys)
    if (nav.final == final && (nav.number == number || (nav.number == 0 && number == 1)))
      return PcKey{0, ctrl ? nav.ctrlScan : nav.scan};
  return std::nullopt;
}

// ESC [ params final, or ESC O final; `at` is just past the introducer.
DecodedKey DecodeSequence(std::string_view bytes, std::size_t at, bool ss3, bool final) {
  // The Linux console sends ESC [ [ A .. E for F1 to F5.
  if (!ss3 && at < bytes.size() && bytes[at] == '[') {
    if (at + 1 >= bytes.size()) return final ? Ignored(bytes.size()) : Incomplete();
    char c = bytes[at + 1];
    if (c >= 'A' && c <= 'E') return Key(FunctionKey(c - 'A' + 1, 0), at + 2);
    return Ignored(at + 2);
  }
  int params[2] = {0, 1};
  int index = 0;
  bool seenDigit[2] = {false, false};
  for (std::size_t i = at; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (index < 2) {
        params[index] = (seenDigit[index] ? params[index] * 10 : 0) + (c - '0');
        seenDigit[index] = true;
      }
    } else if (c == ';') {
      ++index;
    } else if (c >= 0x20 && c <= 0x3F) {
      // other parameter and intermediate bytes: read past them
    } else if (c >= 0x40 && c <= 0x7E) {
      auto key = SequenceKey(static_cast<char>(c), params[0], params[1] - 1);
      return key ? Key(*key, i + 1) : Ignored(i + 1);
    } else {
      return Ignored(i);  // not a sequence after all
    }
    if (i - at > 32) return Ignored(i + 1);
  }
  if (final) return Ignored(bytes.size());
  return Incomplete();
}

DecodedKey DecodeEscape(std::string_view bytes, bool final) {
  if (bytes.size() == 1) return final ? Key({kEsc, 0x01}, 1) : Incomplete();
  char next = bytes[1];
  if (next == '[' || next == 'O') {
    // Nothing after it: Alt-[ is Esc and "[", Alt-Shift-O is Alt-O.
    if (bytes.size() == 2 && final)
      return next == 'O' ? Key({0, ScanOf('o')}, 2) : Key({kEsc, 0x01}, 1);
    return DecodeSequence(bytes, 2, next == 'O', final);
  }
  // ESC then a key is how terminals send Alt with that key.
  if (std::isalnum(static_cast<unsigned char>(next))) {
    uint8_t scan = ScanOf(static_cast<char>(std::tolower(static_cast<unsigned char>(next))));
    if (next >= '1' && next <= '9') scan = static_cast<uint8_t>(0x78 + (next - '1'));
    if (next == '0') scan = 0x81;
    return Key({0, scan}, 2);
  }
  return Key({kEsc, 0x01}, 1);
}

DecodedKey DecodeUtf8Char(std::string_view bytes, bool final) {
  uint8_t lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0xC0 || lead >= 0xF8) return Ignored(1);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (bytes.size() < length) return final ? Ignored(bytes.size()) : Incomplete();
  std::size_t at = 0;
  auto ch = UnicodeToCp437(NextUtf8(bytes.substr(0, length), at));
  if (!ch || at != length) return Ignored(length);
  return Key(KeyForCharacter(*ch), length);
}

}  // namespace

PcKey KeyForCharacter(uint8_t ch) {
  switch (ch) {
    case 8:
    case 0x7F:
      return {8, 0x0E};
    case 9:
      return {9, 0x0F};
    case 10:
      return {10, 0x1C};
    case 13:
      return {13, 0x1C};
    case kEsc:
      return {kEsc, 0x01};
  }
  if (ch >= 1 && ch <= 26) return {ch, ScanOf(static_cast<char>('a' + ch - 1))};
  if (ch < 128) return {ch, ScanOf(static_cast<char>(ch))};
  return {ch, 0};
}

DecodedKey DecodeTerminalKey(std::string_view bytes, bool final) {
  if (bytes.empty()) return Incomplete();
  uint8_t first = static_cast<uint8_t>(bytes[0]);
  if (first == kEsc) return DecodeEscape(bytes, final);
  if (first >= 0x80) return DecodeUtf8Char(bytes, final);
  if (first == 0) return Ignored(1);
  return Key(KeyForCharacter(first), 1);
}

namespace {

struct NamedKey {
  const char* name;
  PcKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {13, 0x1C}}, {"Esc", {27, 0x01}},   {"Tab", {9, 0x0F}},    {"S-Tab", {0, 0x0F}},
    {"BS", {8, 0x0E}},     {"Ins", {0, 0x52}},    {"Del", {0, 0x53}},    {"Home", {0, 0x47}},
    {"End", {0, 0x4F}},    {"PgUp", {0, 0x49}},   {"PgDn", {0, 0x51}},   {"Up", {0, 0x48}},
    {"Down", {0, 0x50}},   {"Left", {0, 0x4B}},   {"Right", {0, 0x4D}},  {"C-Enter", {10, 0x1C}},
    {"C-PgUp", {0, 0x84}}, {"C-PgDn", {0, 0x76}}, {"C-Left", {0, 0x73}}, {"C-Right", {0, 0x74}},
    {"F1", {0, 0x3B}},     {"F2", {0, 0x3C}},     {"F3", {0, 0x3D}},     {"F4", {0, 0x3E}},
    {"F5", {0, 0x3F}},     {"F6", {0, 0x40}},     {"F7", {0, 0x41}},     {"F8", {0, 0x42}},
    {"F9", {0, 0x43}},     {"F10", {0, 0x44}},
};

// "A-A" to "A-Z" (any case): Alt with a letter, as its scan code alone.
std::optional<PcKey> AltLetterKey(std::string_view name) {
  if (name.size() != 3 || std::toupper(static_cast<unsigned char>(name[0])) != 'A' ||
      name[1] != '-' || !std::isalpha(static_cast<unsigned char>(name[2])))
    return std::nullopt;
  return PcKey{0, ScanOf(static_cast<char>(std::tolower(static_cast<unsigned char>(name[2]))))};
}

std::optional<PcKey> NamedKeyOf(std::string_view name) {
  for (const NamedKey& named : kNamedKeys)
    if (name.size() == std::char_traits<char>::length(named.name) &&
        strncasecmp(named.name, name.data(), name.size()) == 0)
      return named.key;
  return AltLetterKey(name);
}

}  // namespace

std::optional<std::vector<PcKey>> ParseTypedKeys(std::string_view text, std::string& error) {
  std::vector<PcKey> keys;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 2, "<<") == 0) {
      keys.push_back(KeyForCharacter('<'));
      at += 2;
    } else if (text[at] == '<') {
      std::size_t close = text.find('>', at);
      std::optional<PcKey> found;
      if (close != std::string_view::npos) found = NamedKeyOf(text.substr(at + 1, close - at - 1));
      if (!found) {
        error = "QELKEYS: unknown key \"" +
                std::string(text.substr(at, close == std::string_view::npos ? std::string_view::npos
                                                                            : close - at + 1)) +
                "\"";
        return std::nullopt;
      }
      keys.push_back(*found);
      at = close + 1;
    } else {
      auto ch = UnicodeToCp437(NextUtf8(text, at));
      if (!ch) {
        error = "QELKEYS: a character code page 437 does not have";
        return std::nullopt;
      }
      keys.push_back(KeyForCharacter(*ch));
    }
  }
  return keys;
}

}  // namespace dos
