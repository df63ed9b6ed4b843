// QELCFG, the editor of QEL.INI: QELCFG edits the common settings,
// QELCFG product one product's.
#include "editor/start_up.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv);
  qel::editor::RunEditor(dos::ProgramArguments());
}
