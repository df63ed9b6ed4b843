// How many processors the program may use at once.
#pragma once

#include <algorithm>

namespace dos {

// The processors the host lets this process run on (its affinity), fewer
// where its control group's CPU quota allows less (a quota of 1.5
// processors counts as 2). At least 1.
int UsableProcessors();

// The threads work done side by side uses (the archivers' members, QEL's
// folders): one a usable processor, at most 8, where more gain little.
inline int WorkerThreads() { return std::clamp(UsableProcessors(), 1, 8); }

}  // namespace dos
