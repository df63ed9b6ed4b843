#include "platform/programs.h"

namespace dos {

namespace detail {
Programs& HostPrograms();
}

namespace {

struct ProgramsState {
  Programs* installed = nullptr;
  uint16_t lastExitWord = 0;
  uint8_t lastEndSignal = 0;
  std::vector<std::string> lastWindowLines;
};

ProgramsState& State() {
  static ProgramsState state;
  return state;
}

}  // namespace

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < tail.size()) {
    while (at < tail.size() && (tail[at] == ' ' || tail[at] == '\t')) ++at;
    if (at == tail.size()) break;
    std::string argument;
    bool quoted = false;
    for (; at < tail.size() && (quoted || (tail[at] != ' ' && tail[at] != '\t')); ++at) {
      if (tail[at] == '"')
        quoted = !quoted;
      else
        argument += tail[at];
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string TailArgument(std::string_view argument) {
  std::string text(argument);
  if (argument.find_first_of(" \t") == std::string_view::npos) return text;
  text.insert(text.begin(), '"');
  text.push_back('"');
  return text;
}

Programs& ThePrograms() { return State().installed ? *State().installed : detail::HostPrograms(); }

void SetPrograms(Programs* programs) { State().installed = programs; }

ErrorCode Exec(const ChildStart& start) {
  if (start.error != kNoError) return start.error;
  ChildOutcome outcome = ThePrograms().Run(start);
  if (outcome.error == kNoError) {
    State().lastExitWord = outcome.exitWord;
    State().lastEndSignal = outcome.signal;
    State().lastWindowLines = std::move(outcome.windowLines);
  }
  return outcome.error;
}

uint16_t LastExitWord() { return State().lastExitWord; }
uint8_t LastEndSignal() { return State().lastEndSignal; }
const std::vector<std::string>& LastWindowLines() { return State().lastWindowLines; }

}  // namespace dos
