/*
 * Formats the archivers' messages and writes them, each with its line end, to standard output or
 * standard error.
 */
#include "archivers/console.h"

#include "platform/console_output.h"

namespace qel::archivers {

void PrintLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  dos::WriteStandardOutput(line);
}

void PrintError(std::string_view text) {
  std::string line(text);
  line += '\n';
  dos::WriteStandardError(line);
}

std::string Shown(std::string_view name) {
  std::string shown(name);
  // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative and become
  // "?" too.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

std::string ProgressLine(std::string_view verb, std::string_view name, std::string_view detail) {
  constexpr std::size_t kVerbColumn = 11;
  std::string line;
  // Tested first, since the subtraction would wrap for a verb longer than the column; "Adding"
  // gets 11 - 6 = 5 blanks.
  if (verb.size() < kVerbColumn) line.assign(kVerbColumn - verb.size(), ' ');
  line += verb;
  line += ": ";
  line += Shown(name);
  if (!detail.empty()) {
    line += "  ";
    line += detail;
  }
  return line;
}

std::string Count(std::size_t n, std::string_view singular, std::string_view plural) {
  return std::to_string(n) + " " + std::string(n == 1 ? singular : plural);
}

}  // namespace qel::archivers
