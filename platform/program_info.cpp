/*
 * Answers two switches, upper-cased before the comparison so that case makes no difference; a
 * match prints its text and ends the process, and any other argument returns to the caller.
 */
#include "platform/program_info.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace dos {

namespace {

[[noreturn]] void PrintAndExit(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A failed flush gives status 1, so a caller can tell that the text did not get out.
  std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}

}  // namespace

std::string_view ProjectVersion() { return QEL_VERSION; }

void AnswerHelpOrVersion(std::string_view argument, std::string_view program,
                         std::string_view usage) {
  std::string word = DosUpper(argument);
  if (word == "--HELP") PrintAndExit(std::string(usage));
  if (word == "--VERSION")
    PrintAndExit(std::string(program) + " (QEL) " + std::string(ProjectVersion()) + "\n");
}

void AnswerHelpOrVersion(int argc, char** argv, std::string_view program, std::string_view usage) {
  if (argc > 1 && argv[1]) AnswerHelpOrVersion(argv[1], program, usage);
}

}  // namespace dos
