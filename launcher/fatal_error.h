// The one place a run ends. A message ends it as a failure (the status
// screen stays; exit status 255, or 128 + n when a child ended by signal n
// caused it: LaunchState::StopSignal); the empty message is the normal end
// (exit status the main program's exit code, or 128 + n when it ended by
// signal n).
#pragma once

#include <string_view>

namespace qel {

[[noreturn]] void FatalError(std::string_view message);

}  // namespace qel
