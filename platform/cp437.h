// Code page 437, the PC's character set, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// The glyph a PC shows for the character (NUL shows as a blank).
char32_t Cp437ToUnicode(uint8_t c);
// The character whose glyph this is; none when code page 437 has no such glyph.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

void AppendUtf8(std::string& out, char32_t c);
// CP437 text as UTF-8, as a PC shows it (control characters as their glyphs).
std::string Cp437ToUtf8(std::string_view text);
// A name stored in CP437 (a file name from an archive a DOS program wrote) as
// the same characters in UTF-8: the upper half as the letters and signs it
// holds, the lower half as ASCII, control characters left as they are so
// that a check for them still finds them.
std::string Cp437NameToUtf8(std::string_view name);
// UTF-8 text (a host's name) as CP437, "?" for a character it lacks.
std::string Utf8ToCp437(std::string_view text);
// Decodes one UTF-8 character at `at`, advancing it; U+FFFD for a bad byte.
char32_t NextUtf8(std::string_view text, std::size_t& at);
// True when the bytes are well-formed UTF-8: no stray or missing follow-up
// bytes, no over-long forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

}  // namespace dos
