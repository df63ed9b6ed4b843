// Running Debian's arj, the engine under ARJ.EXE: in a scratch folder, with
// no input, no ARJ_SW, and a time bound that grows with the work, so that
// arj can never hang ARJ.EXE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archivers/engine.h"
#include "platform/host_tool.h"

namespace qel::archivers::arj {

// Runs arj with the arguments in a host folder; `bytes` and `files` are the
// work it is given, for its time bound. A run that did not end with exit
// code 0 or 1 (arj's warning) fails: kCannotWrite when arj could not be run
// or was stopped, kDamaged when it ran and gave up. Either way the message
// holds the last words arj wrote.
Outcome RunArj(const std::vector<std::string>& arguments, const std::string& hostFolder,
               uint64_t bytes, std::size_t files);

// What a run that cannot make its scratch folder, or write in it, fails with.
Outcome CannotMakeScratch(dos::ErrorCode error);
Outcome CannotWriteIn(const dos::HostScratch& scratch);

}  // namespace qel::archivers::arj
