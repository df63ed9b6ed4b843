#include "launcher/runner_settings.h"

namespace qel {

RunnerSwitches& SwapExecSwitches() {
  static RunnerSwitches switches{true, true};
  return switches;
}

RunnerSwitches& WindowSwapExecSwitches() {
  static RunnerSwitches switches{true, false};
  return switches;
}

}  // namespace qel
