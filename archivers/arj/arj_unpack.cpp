/*
 * Extracts ARJ members by copying their still packed bytes into smaller archives and letting one
 * arj process decode each. The constructor sets aside refused members and directories, splits the
 * rest into runs and starts a thread that stages the runs in turn, launching a further thread for
 * arj after each. Finish marks a run done under lock_ and wakes the Extract calls waiting for it.
 * The archive and the headers are held by reference, so both must outlive the object.
 */
#include "archivers/arj/arj_unpack.h"

#include "archivers/arj/arj_engine.h"
#include "archivers/arj/arj_tool.h"
#include "archivers/work_queue.h"
#include "platform/paths.h"

namespace qel::archivers::arj {
namespace {

constexpr uint8_t kLastMethod = 4;
constexpr uint16_t kPlainFile = 0100600;
constexpr std::size_t kReadBlock = 1 << 20;
constexpr const char* kStaged = "S.ARJ";

// The member as arj gets it: its packed bytes under a numbered name, with
// nothing that would make arj write anywhere else or anything else.
Header StagedHeader(const Header& member, std::size_t index) {
  Header staged = NewHeader(kTypeBinary, kHostUnix);
  staged.SetMethod(member.Method());
  staged.SetPacked(member.Packed());
  staged.SetOriginal(member.Original());
  staged.SetCrc(member.Crc());
  staged.SetMode(kPlainFile);
  // The number is the member's index in the whole archive, not in its run; Extract builds the same
  // name to find the file.
  staged.SetName(NumberedName(index));
  return staged;
}

Outcome HandOn(InputFile& staged, const Header& header, MemberOutput& out) {
  // Never an empty block, even for a file of 0 bytes, and never over 1 MiB, so a large member goes
  // through in pieces.
  std::vector<uint8_t> block(
      std::min<std::size_t>(std::max<uint32_t>(staged.size(), 1), kReadBlock));
  uint32_t crc = 0;
  uint64_t total = 0;
  for (;;) {
    uint32_t got = 0;
    if (!staged.Read(block, got)) return {Failure::kBadCheck, "cannot read what arj extracted"};
    if (got == 0) break;
    std::span<const uint8_t> part(block.data(), got);
    crc = Crc32(crc, part);
    total += got;
    if (!out.Write(part)) return {Failure::kCannotWrite, "cannot write"};
  }
  // The bytes have already gone to `out` when these checks run, so the caller must discard them on
  // failure.
  if (total != header.Original()) return {Failure::kBadCheck, "wrong size"};
  if (crc != header.Crc()) return {Failure::kBadCheck, "CRC error"};
  return {};
}

}  // namespace

std::string RefusalOf(const Header& header) {
  if (header.Flags() & kFlagGarbled) return "encrypted (garbled), which ARJ.EXE does not decrypt";
  if (header.Flags() & kFlagVolume) return "continued on another volume";
  if (header.Method() > kLastMethod)
    return "packed by an unknown method (" + std::to_string(header.Method()) + ")";
  return {};
}

Unpacking::Unpacking(InputFile& archive, const std::vector<Header>& headers)
    : archive_(archive), headers_(headers), runOf_(headers.size(), -1) {
  std::vector<std::size_t> files;
  std::vector<uint64_t> sizes;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    refused_.push_back(headers[i].FileType() == kTypeDirectory ? "" : RefusalOf(headers[i]));
    sizes.push_back(headers[i].Original());
    // With a directory, two files and a garbled member, in that order, `files` is {1, 2} and
    // runOf_ stays -1 at 0 and 3.
    if (headers[i].FileType() != kTypeDirectory && refused_.back().empty()) files.push_back(i);
  }
  std::vector<std::vector<std::size_t>> split = SplitWork(files, sizes, WorkerThreads());
  // Sized once and not resized afterwards: the threads keep references to the elements.
  runs_ = std::vector<Run>(split.size());
  for (std::size_t r = 0; r < split.size(); ++r) {
    runs_[r].members = std::move(split[r]);
    for (std::size_t i : runs_[r].members) runOf_[i] = static_cast<int>(r);
  }
  // Started last, because the thread works on the members filled above.
  starter_ = std::thread([this] { Start(); });
}

Unpacking::~Unpacking() {
  dos::Waiting waiting;
  // Start assigns each run.arj, so it must have ended before those threads can be tested and
  // joined.
  starter_.join();
  for (Run& run : runs_)
    if (run.arj.joinable()) run.arj.join();
}

void Unpacking::Start() {
  for (Run& run : runs_) {
    Outcome staged = Stage(run);
    if (!staged.ok()) {
      // A run that could not be staged is marked done as well, or Extract would wait for it
      // forever.
      Finish(run, staged);
      continue;
    }
    uint64_t bytes = 0;
    for (std::size_t i : run.members) bytes += headers_[i].Original();
    run.arj = std::thread([this, &run, bytes] {
      std::vector<std::string> arguments = {"e", kStaged, "-y", "-+", "-i"};
      Finish(run, RunArj(arguments, run.scratch->hostPath(), bytes, run.members.size()));
    });
  }
}

Outcome Unpacking::Stage(Run& run) {
  dos::ErrorCode error = dos::kNoError;
  run.scratch = dos::HostScratch::Make(error);
  if (!run.scratch) return CannotMakeScratch(error);
  OutputFile staged;
  if (!staged.Take(run.scratch->Create(kStaged)) ||
      !staged.Write(Serialize(NewHeader(kTypeMain, kHostUnix))))
    return CannotWriteIn(*run.scratch);
  for (std::size_t i : run.members) {
    if (!staged.Write(Serialize(StagedHeader(headers_[i], i)))) return CannotWriteIn(*run.scratch);
    Outcome copied = CopyBytes(archive_, headers_[i].dataOffset, headers_[i].Packed(), staged);
    if (!copied.ok()) return copied;
  }
  if (!staged.Write(EndOfArchive()) || !staged.Finish(false)) return CannotWriteIn(*run.scratch);
  return {};
}

void Unpacking::Finish(Run& run, Outcome outcome) {
  std::lock_guard<std::mutex> hold(lock_);
  run.outcome = std::move(outcome);
  run.done = true;
  changed_.notify_all();
}

Outcome Unpacking::Extract(std::size_t index, MemberOutput& out) {
  if (!refused_[index].empty()) return {Failure::kSkippedMembers, refused_[index]};
  // Refused members have returned above, so -1 means a directory here: nothing to write, and no
  // failure.
  if (runOf_[index] < 0) return {};
  Run& run = runs_[runOf_[index]];
  {
    dos::Waiting waiting;
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&run] { return run.done; });
  }
  if (!run.scratch) return run.outcome;
  // The file is looked for even when the run failed: what arj extracted before it gave up can
  // still be handed on, since HandOn checks each member by itself.
  std::string name = NumberedName(index);
  InputFile staged;
  if (!staged.Take(run.scratch->Open(name))) {
    // arj ran and gave up on it (a CRC error, say); unless arj could not
    // run at all.
    std::string said = run.outcome.message.empty() ? "" : " (" + run.outcome.message + ")";
    bool ran = run.outcome.failure != Failure::kCannotWrite;
    return {ran ? Failure::kBadCheck : Failure::kCannotWrite, "arj did not extract it" + said};
  }
  Outcome handed = HandOn(staged, headers_[index], out);
  staged.Close();
  // Gives the scratch space back member by member; a member can therefore be extracted only once.
  run.scratch->Remove(name);
  return handed;
}

}  // namespace qel::archivers::arj
