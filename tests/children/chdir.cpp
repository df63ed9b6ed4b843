// A child that says where it stands: its current DOS drive and directory.
#include <cstdio>

#include "platform/paths.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv, dos::ConsoleKind::kLines);
  std::printf("%s\n", dos::CurrentDirectoryText().c_str());
  std::fflush(stdout);
  dos::ExitProgram(0);
}
