/*
 * Runs the host's arj once and turns the way it ended into an Outcome. RunArj finds the program,
 * derives a time limit from the workload, then judges the result in order: start error, timeout,
 * exit code. The two small helpers word the failures that come before arj is started.
 */
#include "archivers/arj/arj_tool.h"

#include "platform/host_tool.h"

namespace qel::archivers::arj {
namespace {

constexpr int kWarning = 1;

// A minute, two seconds a MiB and a millisecond a file: far more than arj
// ever needs, and still an end.
std::chrono::milliseconds BoundFor(uint64_t bytes, std::size_t files) {
  // The division comes first, so a part of a MiB adds nothing: 10 MiB in 50 files gives 60000 +
  // 20000 + 50 = 80050 ms.
  return std::chrono::milliseconds(60000 + bytes / (1 << 20) * 2000 + files);
}

// The last lines arj wrote, for the message.
std::string LastWords(const std::string& output) {
  std::string text;
  for (char c : output) text += c == '\b' || c == '\r' ? ' ' : c;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::size_t from = text.size();
  // Each pass steps back over one line break, so two lines stay: of three lines the last two are
  // kept, and a text with a single break is kept whole.
  for (int lines = 0; lines < 2 && from != std::string::npos && from > 0; ++lines)
    from = text.rfind('\n', from - 1);
  return from == std::string::npos ? text : text.substr(from + 1);
}

}  // namespace

Outcome RunArj(const std::vector<std::string>& arguments, const std::string& hostFolder,
               uint64_t bytes, std::size_t files) {
  static const std::string program = dos::FindHostTool("arj");
  if (program.empty()) return {Failure::kCannotWrite, "arj is not installed (Debian's arj)"};
  dos::HostToolCall call{program, arguments, hostFolder, {"LC_ALL=C"}, BoundFor(bytes, files)};
  dos::HostToolOutcome ran = dos::RunHostTool(call);
  if (ran.error != dos::kNoError)
    return {Failure::kCannotWrite,
            "cannot start arj (DOS error " + std::to_string(ran.error) + ")"};
  // Tested before the exit code, so that a stopped run counts as kCannotWrite and not as kDamaged.
  if (ran.timedOut) return {Failure::kCannotWrite, "arj did not end in time and was stopped"};
  std::string said = LastWords(ran.output);
  if (ran.exitCode == 0 || ran.exitCode == kWarning) return {Failure::kNone, said};
  return {Failure::kDamaged, "arj failed (exit code " + std::to_string(ran.exitCode) + ")" +
                                 (said.empty() ? "" : ": " + said)};
}

Outcome CannotMakeScratch(dos::ErrorCode error) {
  return {Failure::kCannotWrite,
          "cannot make a scratch folder for arj (DOS error " + std::to_string(error) + ")"};
}

Outcome CannotWriteIn(const dos::HostScratch& scratch) {
  return {Failure::kCannotWrite, "cannot write in " + scratch.hostPath()};
}

}  // namespace qel::archivers::arj
