// Unpacking with arj, side by side: the members that are files go, in runs
// of consecutive members, into staging archives of their own whose members
// have numbered names and nothing else arj could act on (no paths, no
// extended headers, no special file types); one arj process per run
// extracts its archive into a scratch folder, and each member is handed on
// once its run is done, checked against its CRC and size.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "archivers/arj/arj_format.h"
#include "archivers/engine.h"
#include "platform/host_tool.h"

namespace qel::archivers::arj {

class Unpacking {
 public:
  // Starts at once; `archive` is read by this object's thread alone until
  // it is destroyed.
  Unpacking(InputFile& archive, const std::vector<Header>& headers);
  ~Unpacking();
  Unpacking(const Unpacking&) = delete;
  Unpacking& operator=(const Unpacking&) = delete;

  // Waits for the member's run, then hands its bytes on.
  Outcome Extract(std::size_t index, MemberOutput& out);

 private:
  struct Run {
    std::vector<std::size_t> members;
    std::unique_ptr<dos::HostScratch> scratch;
    std::thread arj;
    bool done = false;
    Outcome outcome;
  };

  void Start();
  Outcome Stage(Run& run);
  void Finish(Run& run, Outcome outcome);

  InputFile& archive_;
  const std::vector<Header>& headers_;
  std::vector<std::string> refused_;  // per member, why it cannot be extracted
  std::vector<int> runOf_;            // per member, its run, or -1
  std::vector<Run> runs_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::thread starter_;
};

// Why arj cannot extract a member ("encrypted", an unknown method, ...), or
// empty when it can.
std::string RefusalOf(const Header& header);

}  // namespace qel::archivers::arj
