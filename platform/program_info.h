// What every program answers on a host, before it starts as a DOS program:
// --help prints its usage to standard output and --version its name and the
// project's version, each with exit status 0. Only the first argument is
// looked at, where a DOS program takes its first word (QEL its product
// name), so that neither is taken for a name; the DOS forms of a program
// (its usage screen, "/?") are its own and stay as they are.
#pragma once

#include <string_view>

namespace dos {

// The project's version, one for every program ("15.50").
std::string_view ProjectVersion();

// Ends the process when `argument` is --help or --version (any case, as DOS
// compares switches); returns otherwise. `usage` ends with a line end.
void AnswerHelpOrVersion(std::string_view argument, std::string_view program,
                         std::string_view usage);

// The same for the first of argv's arguments, when there is one.
void AnswerHelpOrVersion(int argc, char** argv, std::string_view program, std::string_view usage);

}  // namespace dos
