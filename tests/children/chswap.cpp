// A child that says what it sees of the machine: for each swap file of
// QEL in the DOS directory of its argument, "swap NAME attr HH size N";
// then "heap N ems K xms K" (its own heap, expanded and extended memory).
#include <cstdio>
#include <string>

#include "platform/dos_files.h"
#include "platform/expanded_memory.h"
#include "platform/extended_memory.h"
#include "platform/heap.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
  dos::StartPlatform(argc, argv, dos::ConsoleKind::kLines);
  const std::vector<std::string>& args = dos::ProgramArguments();
  if (!args.empty()) {
    dos::FindState search;
    dos::DosAttr all{dos::DosAttr::kHidden | dos::DosAttr::kSystem};
    dos::DosPath pattern(args[0] + "QEL$$$$$.*");
    for (auto found = dos::Files().FindFirst(pattern, all, search); found.ok();
         found = dos::Files().FindNext(search))
      std::printf("swap %s attr %02X size %u\n", search.found.name.c_str(),
                  search.found.attr.bits(), search.found.size);
  }
  std::printf("heap %u ems %u xms %u\n", dos::TheHeap().Size(), dos::EmsKiB(), dos::XmsKiB());
  dos::ExitProgram(0);
}
