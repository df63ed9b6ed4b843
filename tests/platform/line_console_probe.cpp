// A line-mode program: two lines on standard output, one on standard error.
#include "platform/console_output.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv, dos::ConsoleKind::kLines);
  dos::WriteStandardOutput("first\nsecond\n");
  dos::WriteStandardError("oops\n");
  dos::ExitProgram(4);
}
