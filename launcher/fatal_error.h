// The one place a run ends. A message ends it as a failure (exit status
// 255, the status screen stays); the empty message is the normal end.
#pragma once

#include <string_view>

namespace qel {

[[noreturn]] void FatalError(std::string_view message);

}  // namespace qel
