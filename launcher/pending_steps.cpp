// Steps whose work is not built yet. Each shows that it started and ends the
// run saying so: a run never looks as if such a step had been done.
#include <string>

#include "launcher/fatal_error.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"

namespace qel {
namespace {

[[noreturn]] void NotBuilt(int line, const char* what) {
  ShowBusy(line);
  FatalError(std::string(what) + " is not available in this version");
}

}  // namespace

void UnpackProductArchive() { NotBuilt(kDecompressLine, "Unpacking"); }
void RunMainProgram() { NotBuilt(kExecuteLine, "Running the main program"); }
void RepackProduct() { NotBuilt(kCompressingLine, "Repacking"); }

}  // namespace qel
