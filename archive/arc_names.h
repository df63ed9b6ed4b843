// Name tests and name splitting shared by the format readers.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// In positions first to last (1-based; last lowered to the length, first
// raised to 1) every character equal to `from`, compared upper-cased,
// becomes `to`.
void ReplaceChar(std::string& s, char from, char to, std::size_t first = 1,
                 std::size_t last = std::string::npos);

// Characters a DOS file name may hold (national letters aside).
bool IsFileNameChar(char c);
// The accented letters of code page 437: 129 to 154 and 160 to 165.
bool IsNationalLetter(char c);

// Everything after the last '\' or ':', at most 64 characters.
std::string FileNamePart(std::string_view s);
// Everything before the last '\' or ':'; that character itself when it is the
// first; a final '\' is dropped unless a ':' precedes it (A\B\C gives A\B,
// C:\X gives C:\, C:X gives C:, \X gives \).
std::string DirectoryPart(std::string_view s);

// The test detection applies to a candidate name: with '/' read as '\', its
// file-name part is not empty and holds only file-name characters.
bool PassesNameTest(std::string_view name);

}  // namespace qel
