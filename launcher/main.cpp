// QEL, the launcher: QEL productname {/QELFIRSTTIME} {param}...
#include "launcher/run_sequence.h"
#include "launcher/start_up.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv);
  qel::StartLauncher();
  qel::RecordLaunchState();
  qel::RunSequence(dos::ProgramArguments());
}
