/*
 * Takes and frees the launcher's own environment copies, and holds the one LaunchState of the run.
 */
#include "launcher/launch_state.h"

#include <utility>

namespace qel {

void EnvironmentDescriptor::Own(dos::EnvBlock copy) {
  copy_ = std::move(copy);
  // OwnsCopy() tests for this very address.
  block_ = &copy_;
}

void EnvironmentDescriptor::Release() {
  if (!OwnsCopy()) return;
  copy_.Release();
  copy_ = dos::EnvBlock();
  block_ = nullptr;
}

LaunchState& Launch() {
  static LaunchState state;
  return state;
}

}  // namespace qel
