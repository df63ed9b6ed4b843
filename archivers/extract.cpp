#include "archivers/extract.h"

#include <deque>
#include <unordered_set>

#include "archivers/console.h"
#include "archivers/names.h"
#include "archivers/replace.h"
#include "archivers/work_queue.h"
#include "platform/dos_files.h"
#include "platform/paths.h"

namespace qel::archivers {
namespace {

constexpr uint16_t kOwnerWrite = 0200;

// One member to write, and where.
struct Job {
  std::size_t index = 0;
  std::string target;
  bool replaces = false;  // a file of that name is on the disk already
  bool waits = false;     // an earlier job writes the same name: wait for it
};

class MemberFile final : public MemberOutput {
 public:
  explicit MemberFile(OutputFile& file) : file_(file) {}
  bool Write(std::span<const uint8_t> data) override { return file_.Write(data); }

 private:
  OutputFile& file_;
};

Outcome WriteFailure(const OutputFile& file) {
  if (file.failure() == Failure::kDiskFull) return {Failure::kDiskFull, "disk full"};
  return {Failure::kCannotWrite, "cannot write (DOS error " + std::to_string(file.error()) + ")"};
}

// A member's permission bits as they go on its file: read-only is the
// owner's write permission.
std::optional<uint16_t> BitsOf(const Member& member) {
  if (!member.permissions) return std::nullopt;
  uint16_t bits = *member.permissions;
  if (!member.directory)
    bits = member.attr.ReadOnly() ? (bits & ~kOwnerWrite) : (bits | kOwnerWrite);
  return bits;
}

// What the permission bits did not restore: hidden, system and a cleared
// archive attribute (and read-only, when there were no bits); and, without
// bits, a program is made executable.
void RestoreAttributes(const std::string& target, const Member& member, bool bitsSet) {
  dos::FileSystem& files = dos::Files();
  dos::DosPath path(target);
  dos::DosAttr attr = member.attr.Without(dos::DosAttr::kDirectory);
  dos::DosAttr plain = member.directory ? dos::kNormalFile : dos::kArchiveOnly;
  if (attr.Without(dos::DosAttr::kReadOnly) != plain || (!bitsSet && attr != plain))
    files.SetAttributes(path, member.directory ? attr.Without(dos::DosAttr::kReadOnly) : attr);
  if (bitsSet || member.directory || !HasProgramExtension(target)) return;
  auto now = files.GetPermissions(path);
  if (now.ok()) files.SetPermissions(path, now.value | ((now.value & 0444) >> 2));
}

Outcome ExtractOne(ArchiveReader& reader, const Job& job, DiskRoom& room) {
  const Member& member = reader.Members()[job.index];
  std::string writeTo = job.target;
  if (job.replaces) writeTo = UniqueName(ParentOf(job.target), job.index + 1);
  if (writeTo.empty()) return {Failure::kCannotWrite, "no temporary name free"};
  OutputFile file;
  if (!file.Create(dos::DosPath(writeTo), &room)) return WriteFailure(file);
  MemberFile out(file);
  Outcome decoded = reader.Extract(job.index, out);
  if (!decoded.ok() || file.failure() != Failure::kNone) {
    file.Abandon();
    return file.failure() != Failure::kNone ? WriteFailure(file) : decoded;
  }
  std::optional<uint16_t> bits = BitsOf(member);
  if (!file.Finish(false, member.time, bits)) return WriteFailure(file);
  if (job.replaces) {
    dos::DosStatus moved = dos::Failed(dos::kAccessDenied);
    if (DeleteFile(dos::DosPath(job.target)).ok())
      moved = dos::Files().Rename(dos::DosPath(writeTo), dos::DosPath(job.target));
    if (!moved.ok()) {
      DeleteFile(dos::DosPath(writeTo));
      return {Failure::kCannotWrite, "cannot replace the file on the disk"};
    }
  }
  RestoreAttributes(job.target, member, bits.has_value());
  return {};
}

class Extraction {
 public:
  Extraction(ArchiveReader& reader, const ExtractRequest& request, Report& report)
      : reader_(reader), request_(request), report_(report), room_("") {}

  void Run() {
    const std::vector<Member>& members = reader_.Members();
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < members.size(); ++i) Plan(i, jobs);
    Perform(jobs);
    // Directories last, so that their bits cannot stop their files.
    for (auto it = directories_.rbegin(); it != directories_.rend(); ++it) {
      const Member& member = members[it->first];
      if (auto bits = BitsOf(member)) dos::Files().SetPermissions(dos::DosPath(it->second), *bits);
      RestoreAttributes(it->second, member, true);
    }
    std::string summary = Count(extracted_, "file", "files") + " extracted";
    if (skipped_) summary += ", " + std::to_string(skipped_) + " not newer";
    PrintLine(summary + ": " + request_.archive);
  }

 private:
  void Plan(std::size_t index, std::vector<Job>& jobs) {
    const Member& member = reader_.Members()[index];
    std::string unsafe = UnsafeNameReason(member.name);
    if (!unsafe.empty()) {
      report_.Fail(Failure::kSkippedMembers, "Refused " + Shown(member.name) + ": " + unsafe);
      return;
    }
    Job job{index, request_.usePaths ? member.name : std::string(BaseName(member.name))};
    dos::DosPath path;
    if (!ToDosPath(job.target, path)) {
      report_.Fail(Failure::kCannotWrite, "Name too long for DOS: " + Shown(member.name));
      return;
    }
    if (member.directory) {
      if (request_.usePaths && MakeDirectories(job.target))
        directories_.push_back({index, job.target});
      return;
    }
    if (request_.usePaths && !MakeDirectories(std::string(ParentOf(job.target)))) return;
    if (IsTheArchive(job.target)) {
      report_.Fail(Failure::kCannotWrite, Shown(member.name) + " would overwrite the archive");
      return;
    }
    if (Weigh(member, path, job)) jobs.push_back(std::move(job));
  }

  // Whether a file on the disk has the member's name (a directory this
  // run made holds only what this run wrote), and whether it stays: with
  // only newer files extracted, one as new as the member does. False (and
  // told) when the member is not extracted.
  bool Weigh(const Member& member, const dos::DosPath& path, Job& job) {
    bool planned = !targets_.insert(dos::DosUpper(job.target)).second;
    bool fresh = request_.usePaths && fresh_.count(dos::DosUpper(ParentOf(job.target)));
    dos::FindState found;
    dos::DosAttr all(dos::DosAttr::kHidden | dos::DosAttr::kSystem | dos::DosAttr::kDirectory);
    bool onDisk = !planned && !fresh && dos::Files().FindFirst(path, all, found).ok();
    if (onDisk && found.found.attr.Directory()) {
      report_.Fail(Failure::kCannotWrite, Shown(member.name) + ": a directory of that name exists");
      return false;
    }
    if (onDisk && request_.onlyNewer && found.found.time.packed() >= member.time.packed()) {
      ++skipped_;
      PrintLine(ProgressLine("Skipping", member.name, "not newer"));
      return false;
    }
    job.replaces = onDisk || planned;
    job.waits = planned;
    return true;
  }

  void Perform(const std::vector<Job>& jobs) {
    int threads = reader_.ExtractsConcurrently() ? request_.threads : 0;
    OrderedWork<Outcome> work(threads);
    std::deque<const Job*> running;
    auto finishOne = [&] {
      Tell(*running.front(), work.Next());
      running.pop_front();
    };
    for (const Job& job : jobs) {
      if (job.waits)
        while (!running.empty()) finishOne();
      while (running.size() > 4 * static_cast<std::size_t>(threads)) finishOne();
      running.push_back(&job);
      work.Submit([this, &job] { return ExtractOne(reader_, job, room_); });
    }
    while (!running.empty()) finishOne();
  }

  void Tell(const Job& job, const Outcome& outcome) {
    const Member& member = reader_.Members()[job.index];
    if (!outcome.ok()) {
      report_.Fail(outcome.failure, Shown(member.name) + ": " + outcome.message);
      return;
    }
    ++extracted_;
    PrintLine(ProgressLine(reader_.ExtractVerb(job.index), member.name));
  }

  // Makes the directory and those above it; false (reported) when one
  // cannot be made or a file has its name.
  bool MakeDirectories(const std::string& directory) {
    if (directory.empty() || made_.count(dos::DosUpper(directory))) return true;
    dos::FileSystem& files = dos::Files();
    dos::DosPath path(directory);
    auto attr = files.GetAttributes(path);
    bool ok = attr.ok() && attr.value.Directory();
    if (!attr.ok() && MakeDirectories(std::string(ParentOf(directory)))) {
      ok = files.MakeDirectory(path).ok();
      if (ok) fresh_.insert(dos::DosUpper(directory));
    }
    if (!ok) {
      report_.Fail(Failure::kCannotWrite, "Cannot make the directory " + Shown(directory));
      return false;
    }
    made_.insert(dos::DosUpper(directory));
    return true;
  }

  bool IsTheArchive(const std::string& target) {
    if (dos::DosUpper(BaseName(target)) != dos::DosUpper(BaseName(request_.archive))) return false;
    return CanonicalPath(target) == CanonicalPath(request_.archive);
  }

  ArchiveReader& reader_;
  const ExtractRequest& request_;
  Report& report_;
  DiskRoom room_;
  std::unordered_set<std::string> made_;
  std::unordered_set<std::string> targets_;
  std::unordered_set<std::string> fresh_;  // directories this run made
  std::vector<std::pair<std::size_t, std::string>> directories_;
  std::size_t extracted_ = 0, skipped_ = 0;
};

}  // namespace

Failure Extract(Engine& engine, const ExtractRequest& request, Report& report) {
  dos::DosPath path;
  if (!ToDosPath(request.archive, path)) {
    report.Fail(Failure::kBadCommandLine, "Archive path too long: " + request.archive);
    return report.worst();
  }
  auto attr = dos::Files().GetAttributes(path);
  if (!attr.ok() || attr.value.Directory()) {
    report.Fail(Failure::kArchiveMissing, "No such archive: " + request.archive);
    return report.worst();
  }
  Outcome opened;
  std::unique_ptr<ArchiveReader> reader = engine.Open(path, opened);
  if (!reader) {
    report.Fail(opened.failure, opened.message);
    return report.worst();
  }
  Extraction(*reader, request, report).Run();
  return report.worst();
}

}  // namespace qel::archivers
