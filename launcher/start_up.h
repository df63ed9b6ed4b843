// The start of a run: the runner services and the memory policy, then what
// the launch found recorded before anything changes.
#pragma once

namespace qel {

// The runner services' settings and the memory policy.
void StartLauncher();

// Records the screen, cursor, directory and environment as found, resets the
// run's fields and draws the status screen.
void RecordLaunchState();

}  // namespace qel
