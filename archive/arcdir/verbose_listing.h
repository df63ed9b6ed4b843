// ARCDIR /V: an archive's directory for people, in the manner of
// `unzip -v`: the archive and its kind, one line per member (length, packed
// size, ratio, method, date, time, CRC, name with its path) and a totals
// line; an archive that is cut short is said to be.
#pragma once

#include <string>
#include <string_view>

namespace arcdir {

// Printable ASCII stays; every other byte is written as \xHH.
std::string Escaped(std::string_view text);

// Lists the archive ArcOpen has just opened, through to ArcClose.
void ListVerbose(std::string_view path);

}  // namespace arcdir
