// A child that opens a file as told: "CHOPEN PATH MODE" opens the DOS path
// with the open mode MODE (hex, as DOS takes it) and says "opened" (exit
// code 0) or "error N" (exit code 1). "CHOPEN PATH MODE FILE" then writes
// the host file FILE and keeps the file open until it is ended.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dos_files.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv, dos::ConsoleKind::kLines);
  const std::vector<std::string>& args = dos::ProgramArguments();
  if (args.size() < 2) dos::ExitProgram(2);
  auto opened = dos::Files().Open(dos::DosPath(args[0]),
                                  static_cast<uint8_t>(std::stoul(args[1], nullptr, 16)));
  if (!opened.ok()) {
    std::printf("error %u\n", opened.error);
    std::fflush(stdout);
    dos::ExitProgram(1);
  }
  std::printf("opened\n");
  std::fflush(stdout);
  if (args.size() > 2) {
    if (std::FILE* file = std::fopen(args[2].c_str(), "w")) std::fclose(file);
    for (;;) pause();
  }
  dos::ExitProgram(0);
}
