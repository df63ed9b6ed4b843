// The command line of an archiver: one table of commands and switches per
// program, each with its help line. Switches begin with "-" or "/" and are
// compared without regard to case; anything the table does not hold is
// refused before the program touches a file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::archivers {

enum class SwitchForm : uint8_t {
  kFlag,     // exactly the text: -r
  kValue,    // the text with a value run on: -bC:\TEMP\ (the value may not be empty)
  kLetters,  // the text with one or more of the switch's letters run on: -wHS
};

struct SwitchSpec {
  int id;  // the program's own number for it
  std::string_view text;
  SwitchForm form;
  std::string_view letters;  // kLetters: the letters allowed
  std::string_view help;     // its line in the usage text
};

// A command word that must come first (ARJ's "x", SQZ's "a").
struct CommandSpec {
  int id;
  std::string_view word;
  std::string_view help;
};

struct Syntax {
  std::string_view program;  // "PKZIP"
  std::string_view usage;    // "PKZIP [switches] zipfile[.ZIP] [files...]"
  std::span<const CommandSpec> commands;
  std::span<const SwitchSpec> switches;
};

struct ParsedSwitch {
  int id;
  std::string value;  // the value or the letters (upper case), empty for a flag
};

struct ParsedLine {
  std::optional<int> command;
  std::vector<ParsedSwitch> switches;  // in the order given
  std::vector<std::string> operands;

  bool Has(int id) const;
  // The value of the last use of a switch, or none.
  const std::string* Value(int id) const;
};

// Fills `line`; false with a message naming what is wrong.
bool ParseLine(const Syntax& syntax, const std::vector<std::string>& arguments, ParsedLine& line,
               std::string& error);

// The usage line, then each command and switch with its help line.
std::string UsageText(const Syntax& syntax);

}  // namespace qel::archivers
