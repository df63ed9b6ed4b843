// The archivers' console: one progress line per file, messages and the
// summary, in the manner of the DOS archivers.
#pragma once

#include <string>
#include <string_view>

namespace qel::archivers {

// A line on standard output.
void PrintLine(std::string_view text);
// A line on standard error.
void PrintError(std::string_view text);

// A name as it may be shown: control characters become "?", so that no
// name from an archive can move the cursor or ring the bell.
std::string Shown(std::string_view name);

// "  Adding: SUB\B.DAT": the verb right-aligned in a column of 11, as the
// progress lines of a run line up.
std::string ProgressLine(std::string_view verb, std::string_view name,
                         std::string_view detail = {});

// "1 file" or "3 files".
std::string Count(std::size_t n, std::string_view singular, std::string_view plural);

}  // namespace qel::archivers
