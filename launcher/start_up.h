// Steps 1 and 2 of a run: start-up and recording the launch state.
#pragma once

namespace qel {

// The runner services' settings and the memory policy.
void StartLauncher();

// Records the screen, cursor, directory and environment as found, resets the
// run's fields and draws the status screen.
void RecordLaunchState();

}  // namespace qel
