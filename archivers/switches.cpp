/*
 * Parses a command line against a program's tables and prints the same tables as its usage text.
 * ParseLine takes the command first, if the program has commands, then sorts the other arguments
 * into operands and switches, looking each switch up with Match. Afterwards callers ask the
 * ParsedLine through Has and Value. Words and switch texts compare without regard to case.
 */
#include "archivers/switches.h"

#include "platform/paths.h"

namespace qel::archivers {
namespace {

bool IsSwitch(std::string_view argument) {
  return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

// The body must be in upper case already; only the table's text is converted here. A body shorter
// than the text simply does not match.
bool StartsWith(std::string_view upperBody, std::string_view text) {
  return upperBody.substr(0, text.size()) == dos::DosUpper(text);
}

bool AllLetters(std::string_view upper, std::string_view letters) {
  std::string allowed = dos::DosUpper(letters);
  for (char c : upper)
    if (allowed.find(c) == std::string::npos) return false;
  // An empty rest fails, so a switch of the letters form needs at least one letter.
  return !upper.empty();
}

// The table's entry for one switch body: an exact flag first, otherwise the
// longest text that the body begins with.
const SwitchSpec* Match(const Syntax& syntax, std::string_view body, std::string& value) {
  std::string upper = dos::DosUpper(body);
  for (const SwitchSpec& spec : syntax.switches)
    if (spec.form == SwitchForm::kFlag && upper == dos::DosUpper(spec.text)) return &spec;
  const SwitchSpec* best = nullptr;
  for (const SwitchSpec& spec : syntax.switches) {
    if (spec.form == SwitchForm::kFlag || !StartsWith(upper, spec.text)) continue;
    // The longer text wins, and of two equally long the earlier entry stays. With value switches
    // "p" and "pw", the body "pwabc" gives "pw" with "abc", but "pw" alone gives "p" with "w", as
    // nothing is left over for "pw".
    if (best && best->text.size() >= spec.text.size()) continue;
    std::string_view rest = body.substr(spec.text.size());
    bool fits = spec.form == SwitchForm::kValue ? !rest.empty()
                                                : AllLetters(dos::DosUpper(rest), spec.letters);
    if (!fits) continue;
    best = &spec;
    // A value keeps the case it was typed in, while letters are stored in upper case.
    value = spec.form == SwitchForm::kValue ? std::string(rest) : dos::DosUpper(rest);
  }
  return best;
}

}  // namespace

bool ParsedLine::Has(int id) const { return Value(id) != nullptr; }

const std::string* ParsedLine::Value(int id) const {
  // Searched from the back, so the last of several repeated switches counts. A flag has an empty
  // value but still a non-null pointer, which is what Has relies on.
  for (auto it = switches.rbegin(); it != switches.rend(); ++it)
    if (it->id == id) return &it->value;
  return nullptr;
}

bool ParseLine(const Syntax& syntax, const std::vector<std::string>& arguments, ParsedLine& line,
               std::string& error) {
  line = ParsedLine{};
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    // The first argument that is not empty must be the command, even if it begins with '-' or '/'.
    if (!syntax.commands.empty() && !line.command) {
      for (const CommandSpec& command : syntax.commands)
        if (dos::DosUpper(argument) == dos::DosUpper(command.word)) line.command = command.id;
      if (!line.command) {
        error = "Unknown command: " + argument;
        return false;
      }
      continue;
    }
    if (!IsSwitch(argument)) {
      line.operands.push_back(argument);
      continue;
    }
    std::string value;
    // Only the first character is dropped, so "-s" and "/s" give the same body.
    const SwitchSpec* spec = Match(syntax, std::string_view(argument).substr(1), value);
    if (!spec) {
      error = "Unknown switch: " + argument;
      return false;
    }
    line.switches.push_back({spec->id, value});
  }
  if (!syntax.commands.empty() && !line.command) {
    error = "No command given";
    return false;
  }
  return true;
}

std::string UsageText(const Syntax& syntax) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) about a literal
  // placed in front of a std::string.
  std::string text("Usage: ");
  text.append(syntax.usage).push_back('\n');
  auto add = [&text](std::string_view left, std::string_view help) {
    std::string entry(2, ' ');
    entry.append(left);
    // Pads to 14 columns so that the help texts line up: "a" becomes two spaces, the letter and 11
    // spaces, and one more space follows. A longer entry is not cut and gets just that one space.
    if (entry.size() < 14) entry.resize(14, ' ');
    text.append(entry).append(1, ' ').append(help).push_back('\n');
  };
  for (const CommandSpec& command : syntax.commands) add(command.word, command.help);
  for (const SwitchSpec& spec : syntax.switches) {
    std::string left(1, '-');
    left.append(spec.text);
    if (spec.form == SwitchForm::kValue) left.append("<...>");
    if (spec.form == SwitchForm::kLetters) left.append(1, '[').append(spec.letters).append(1, ']');
    add(left, spec.help);
  }
  return text;
}

}  // namespace qel::archivers
