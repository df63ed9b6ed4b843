#include "archivers/extract.h"

#include <deque>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "archivers/console.h"
#include "archivers/names.h"
#include "archivers/program.h"
#include "archivers/temporaries.h"
#include "archivers/work_queue.h"
#include "fileutil/member_names.h"
#include "fileutil/own_names.h"
#include "platform/dos_files.h"
#include "platform/paths.h"

namespace qel::archivers {
namespace {

constexpr std::size_t kBatchFiles = 128;
constexpr uint64_t kBatchBytes = 4u << 20;

// "\~Q3F09A2.001": what a temporary name beside a file adds to its folder.
const std::size_t kTemporaryName = 1 + TemporaryName(0, 1).size();

// One member to write, and where.
struct Job {
  std::size_t index = 0;
  std::string target;
  bool replaces = false;  // a file of that name was on the disk
};

// Where a member's bytes go: a file with no name yet in the target's
// folder, or, to replace a file (or where the host has no unnamed files),
// one of a temporary name; made at the first byte, so that a member still
// waiting for its turn (ARJ's wait for arj) has nothing on the disk. An
// unnamed file costs the folder one new name where a temporary costs it
// three changes (the temporary, and its renaming), and nothing of it is
// left should the program be killed.
class MemberFile final : public MemberOutput {
 public:
  MemberFile(const Job& job, DiskRoom& room) : job_(job), room_(room) {}
  bool Write(std::span<const uint8_t> data) override { return Made() && file_.Write(data); }

  bool Made() {
    if (!tried_) {
      tried_ = true;
      std::string folder = dos::DirectoryOf(job_.target);
      made_ = !job_.replaces && file_.CreateUnnamed(folder, &room_);
      // Where a temporary name would not fit beside it, the current folder.
      if (folder.size() + kTemporaryName > dos::DosPath::kMax) folder.clear();
      if (!made_) made_ = file_.CreateTemporary(folder, job_.index + 1, &room_);
    }
    return made_;
  }
  OutputFile& file() { return file_; }

 private:
  const Job& job_;
  DiskRoom& room_;
  OutputFile file_;
  bool tried_ = false, made_ = false;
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

// The bits a file gets: the member's, or, without them, a program's made
// executable (DOS runs EXE, COM and BAT files); none to set otherwise.
std::optional<uint16_t> FileBits(const Member& member, const Job& job, const OutputFile& file) {
  if (auto bits = BitsOf(member)) return bits;
  if (!HasProgramExtension(job.target)) return std::nullopt;
  std::optional<uint16_t> now = file.Permissions();
  if (!now) return std::nullopt;
  return static_cast<uint16_t>(*now | ((*now & 0444) >> 2));
}

// What the permission bits do not restore: hidden, system and a cleared
// archive attribute (and read-only, when there are no bits); none to set
// when the member has what a new file has.
std::optional<dos::DosAttr> AttributesToSet(const Member& member, bool bitsSet) {
  dos::DosAttr attr = member.attr.Without(dos::DosAttr::kDirectory);
  dos::DosAttr plain = member.directory ? dos::kNormalFile : dos::kArchiveOnly;
  if (attr.Without(dos::DosAttr::kReadOnly) == plain && (bitsSet || attr == plain))
    return std::nullopt;
  return member.directory ? attr.Without(dos::DosAttr::kReadOnly) : attr;
}

// The member is written whole under a temporary name, with its date,
// attributes and bits, and only then takes its name.
Outcome ExtractOne(ArchiveReader& reader, const Job& job, DiskRoom& room) {
  const Member& member = reader.Members()[job.index];
  MemberFile out(job, room);
  Outcome decoded = reader.Extract(job.index, out);
  OutputFile& file = out.file();
  if (file.failure() != Failure::kNone || !decoded.ok()) {
    file.Abandon();
    return file.failure() != Failure::kNone ? WriteFailure(file) : decoded;
  }
  if (!out.Made()) return WriteFailure(file);  // an empty member
  std::optional<uint16_t> bits = FileBits(member, job, file);
  if (!file.Finish(false, member.time, bits, AttributesToSet(member, BitsOf(member).has_value())))
    return WriteFailure(file);
  if (!file.PlaceAs(dos::DosPath(job.target)))
    return {Failure::kCannotWrite,
            "cannot take its name (DOS error " + std::to_string(file.error()) + ")"};
  return {};
}

class Extraction {
 public:
  Extraction(ArchiveReader& reader, const ExtractRequest& request, Report& report)
      : reader_(reader), request_(request), report_(report), room_("") {}

  void Run() {
    const std::vector<Member>& members = reader_.Members();
    for (const Member& member : members)
      if (member.link) linkNames_.insert(dos::DosUpper(TargetOf(member)));
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < members.size(); ++i) Plan(i, jobs);
    Perform(jobs);
    // Links after every other member, so that none is written through one.
    for (const Job& link : links_) Tell(link, MakeLinkOf(link));
    // Directories last, so that their bits cannot stop their files.
    for (auto it = directories_.rbegin(); it != directories_.rend(); ++it) {
      const Member& member = members[it->first];
      dos::DosPath path(it->second);
      if (auto bits = BitsOf(member)) dos::Files().SetPermissions(path, *bits);
      if (auto attr = AttributesToSet(member, true)) dos::Files().SetAttributes(path, *attr);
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
    Job job{index, TargetOf(member)};
    dos::DosPath path;
    if (!dos::ToDosPath(job.target, path)) {
      report_.Fail(Failure::kCannotWrite, "Name too long for DOS: " + Shown(member.name));
      return;
    }
    if (member.link) {
      unsafe = UnsafeLinkReason(job.target, *member.link, [this](const std::string& at) {
        return linkNames_.count(dos::DosUpper(at)) || IsLinkOnTheDisk(at);
      });
      if (!unsafe.empty()) {
        report_.Fail(Failure::kSkippedMembers,
                     "Refused " + Shown(member.name) + ": a link with " + unsafe);
        return;
      }
    }
    if (member.directory) {
      if (request_.usePaths && MakeDirectories(job.target))
        directories_.push_back({index, job.target});
      return;
    }
    if (request_.usePaths && !MakeDirectories(dos::DirectoryOf(job.target))) return;
    if (IsTheArchive(job.target, request_.archive)) {
      report_.Fail(Failure::kCannotWrite, Shown(member.name) + " would overwrite the archive");
      return;
    }
    if (!FirstOfItsName(job) || !Weigh(member, path, job)) return;
    (member.link ? links_ : jobs).push_back(std::move(job));
  }

  std::string TargetOf(const Member& member) const {
    return request_.usePaths ? member.name : std::string(dos::BaseName(member.name));
  }

  static bool IsLinkOnTheDisk(const std::string& at) {
    dos::DosPath path;
    return !dos::ToDosPath(at, path) || dos::Files().IsLink(path);
  }

  // A link is made where nothing has its name yet; in place of a file (or
  // of a link, which a search may not show), it is made under a temporary
  // name beside it and then takes the name in one step, the file or link
  // that had it going as a name only.
  Outcome MakeLinkOf(const Job& job) {
    const Member& member = reader_.Members()[job.index];
    dos::FileSystem& files = dos::Files();
    dos::DosPath path(job.target);
    dos::DosStatus made = job.replaces ? dos::Failed(dos::kFileExists)
                                       : files.MakeLink(path, *member.link, member.time);
    if (made.error == dos::kFileExists) {
      std::string folder = dos::DirectoryOf(job.target);
      if (folder.size() + kTemporaryName > dos::DosPath::kMax) folder.clear();
      std::string aside = UniqueName(folder, job.index + 1);
      if (aside.empty()) return {Failure::kCannotWrite, "no temporary name free beside it"};
      DeleteAtExit(aside);
      made = files.MakeLink(dos::DosPath(aside), *member.link, member.time);
      if (made.ok()) made = files.RenameOver(dos::DosPath(aside), path);
      if (!made.ok()) DeleteFile(dos::DosPath(aside));
      ForgetAtExit(aside);
    }
    if (made.ok()) return {};
    auto there = files.GetAttributes(path);
    if (there.ok() && there.value.Directory() && !files.IsLink(path))
      return {Failure::kCannotWrite, "cannot make the link: a directory of that name exists"};
    return {Failure::kCannotWrite,
            "cannot make the link (DOS error " + std::to_string(made.error) + ")"};
  }

  // Two members that DOS sees as one file ("UPPER.TXT", "upper.txt") are
  // never written into it both: the second is refused.
  bool FirstOfItsName(const Job& job) {
    auto [first, fresh] = targets_.emplace(dos::DosUpper(StoredNameOf(job.target)), job.index);
    if (fresh) return true;
    const std::vector<Member>& members = reader_.Members();
    report_.Fail(Failure::kSkippedMembers, "Refused " + Shown(members[job.index].name) +
                                               ": one file to DOS with " +
                                               Shown(members[first->second].name));
    return false;
  }

  // Whether a file on the disk has the member's name and stays: with only
  // newer files extracted, one as new as the member does. False (and told)
  // when the member is not extracted.
  bool Weigh(const Member& member, const dos::DosPath& path, Job& job) {
    std::optional<dos::FoundFile> found = OnTheDisk(job.target, path);
    if (!found) return true;
    job.replaces = true;
    if (found->attr.Directory()) {
      report_.Fail(Failure::kCannotWrite, Shown(member.name) + ": a directory of that name exists");
      return false;
    }
    if (request_.onlyNewer && found->time.packed() >= member.time.packed()) {
      ++skipped_;
      PrintLine(ProgressLine("Skipping", member.name, "not newer"));
      return false;
    }
    return true;
  }

  // The entry of that name as the directory held it before this run. Each
  // directory is listed once, not once for each member, and one this run
  // made held nothing.
  std::optional<dos::FoundFile> OnTheDisk(const std::string& target, const dos::DosPath& path) {
    std::string directory = request_.usePaths ? dos::DirectoryOf(target) : std::string();
    std::string key = dos::DosUpper(directory);
    dos::DosAttr all(dos::DosAttr::kHidden | dos::DosAttr::kSystem | dos::DosAttr::kDirectory);
    dos::DosPath pattern;
    if (!dos::ToDosPath(dos::JoinPath(directory, "*.*"), pattern)) {
      dos::FindState one;
      if (!dos::Files().FindFirst(path, all, one).ok()) return std::nullopt;
      return one.found;
    }
    auto [listing, fresh] = listings_.try_emplace(key);
    if (fresh && !fresh_.count(key)) {
      dos::FindState state;
      for (auto s = dos::Files().FindFirst(pattern, all, state); s.ok();
           s = dos::Files().FindNext(state))
        listing->second.emplace(dos::DosUpper(state.found.name), state.found);
    }
    auto entry = listing->second.find(dos::DosUpper(dos::BaseName(target)));
    if (entry == listing->second.end()) return std::nullopt;
    return entry->second;
  }

  // Members go to the workers in batches of one folder's files, so that a
  // handing-over costs less than a small file, and the workers, each in a
  // folder of its own, do not queue for one folder's lock in the host.
  void Perform(const std::vector<Job>& jobs) {
    int threads = reader_.ExtractsConcurrently() ? request_.threads : 0;
    OrderedWork<std::vector<Outcome>> work(threads);
    std::deque<std::span<const Job>> running;
    auto finishOne = [&] {
      std::vector<Outcome> outcomes = work.Next();
      for (std::size_t i = 0; i < outcomes.size(); ++i) Tell(running.front()[i], outcomes[i]);
      running.pop_front();
    };
    for (std::size_t first = 0; first < jobs.size();) {
      std::size_t end = BatchEnd(jobs, first);
      std::span<const Job> batch(jobs.data() + first, end - first);
      first = end;
      while (running.size() > 2 * static_cast<std::size_t>(threads)) finishOne();
      running.push_back(batch);
      work.Submit([this, batch] {
        std::vector<Outcome> outcomes;
        for (const Job& job : batch) outcomes.push_back(ExtractOne(reader_, job, room_));
        return outcomes;
      });
    }
    while (!running.empty()) finishOne();
  }

  // The end of the batch that begins at `first`: the files after it in the
  // same folder, up to kBatchFiles files or kBatchBytes bytes.
  std::size_t BatchEnd(const std::vector<Job>& jobs, std::size_t first) const {
    const std::vector<Member>& members = reader_.Members();
    std::string folder = dos::DirectoryOf(jobs[first].target);
    uint64_t bytes = members[jobs[first].index].size;
    std::size_t end = first + 1;
    while (end < jobs.size() && end - first < kBatchFiles && bytes < kBatchBytes &&
           dos::DirectoryOf(jobs[end].target) == folder) {
      bytes += members[jobs[end].index].size;
      ++end;
    }
    return end;
  }

  void Tell(const Job& job, const Outcome& outcome) {
    const Member& member = reader_.Members()[job.index];
    if (!outcome.ok()) {
      report_.Fail(outcome.failure, Shown(member.name) + ": " + outcome.message);
      return;
    }
    ++extracted_;
    if (member.link) {
      PrintLine(ProgressLine("Linking", member.name, "-> " + Shown(*member.link)));
      return;
    }
    PrintLine(ProgressLine(reader_.ExtractVerb(job.index), member.name));
  }

  // Makes the directory and those above it; false (reported) when one
  // cannot be made, a file has its name, or it is a link: nothing is
  // written through a link, which may lead anywhere outside.
  bool MakeDirectories(const std::string& directory) {
    if (directory.empty() || made_.count(dos::DosUpper(directory))) return true;
    if (refused_.count(dos::DosUpper(directory))) return false;
    dos::FileSystem& files = dos::Files();
    dos::DosPath path(directory);
    bool above = MakeDirectories(dos::DirectoryOf(directory));
    auto attr = files.GetAttributes(path);
    bool link = above && attr.ok() && files.IsLink(path);
    bool ok = above && attr.ok() && attr.value.Directory() && !link;
    if (above && !attr.ok()) {
      ok = files.MakeDirectory(path).ok();
      if (ok) fresh_.insert(dos::DosUpper(directory));
    }
    if (!ok) {
      refused_.insert(dos::DosUpper(directory));
      if (link) {
        report_.Fail(Failure::kCannotWrite,
                     "Nothing written into " + Shown(directory) + ": it is a link");
      } else if (above) {
        report_.Fail(Failure::kCannotWrite, "Cannot make the directory " + Shown(directory));
      }
      return false;
    }
    made_.insert(dos::DosUpper(directory));
    return true;
  }

  ArchiveReader& reader_;
  const ExtractRequest& request_;
  Report& report_;
  DiskRoom room_;
  std::unordered_set<std::string> made_;
  std::unordered_set<std::string> refused_;               // directories nothing goes into
  std::unordered_map<std::string, std::size_t> targets_;  // files planned, by name as DOS sees it
  std::unordered_set<std::string> fresh_;                 // directories this run made
  // What each directory held before this run, by name as DOS sees it.
  std::unordered_map<std::string, std::unordered_map<std::string, dos::FoundFile>> listings_;
  std::vector<std::pair<std::size_t, std::string>> directories_;
  std::vector<Job> links_;                     // made once every other member is
  std::unordered_set<std::string> linkNames_;  // where the archive's links go, as DOS sees them
  std::size_t extracted_ = 0, skipped_ = 0;
};

}  // namespace

Failure Extract(Engine& engine, const ExtractRequest& request, Report& report) {
  dos::DosPath path;
  if (!ArchivePathOf(request.archive, path, report)) return report.worst();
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
