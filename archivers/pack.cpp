#include "archivers/pack.h"

#include <unordered_map>

#include "archivers/console.h"
#include "archivers/program.h"
#include "archivers/replace.h"
#include "platform/paths.h"

namespace qel::archivers {
namespace {

constexpr const char* kInUse = "in use by another program";

// A search gives a size of 4 GiB - 1 to every file that large or larger:
// the file itself tells its size.
uint64_t SizeOf(const SourceFile& source) {
  if (source.found.size < UINT32_MAX) return source.found.size;
  InputFile input;
  return input.Open(dos::DosPath(source.path)) ? input.size() : source.found.size;
}

Member MemberOf(const SourceFile& source) {
  Member member;
  member.name = source.stored;
  member.directory = source.found.attr.Directory();
  member.size = member.directory ? 0 : SizeOf(source);
  member.time = source.found.time;
  member.attr = source.found.attr;
  member.permissions = source.found.permissions;
  member.link = source.link;
  if (member.link) member.size = 0;
  return member;
}

bool Unchanged(const SourceFile& source, const Member& member) {
  if (source.link || member.link) return source.link == member.link;
  if (source.found.attr.Directory() || member.directory)
    return source.found.attr.Directory() == member.directory;
  return source.found.time == member.time && SizeOf(source) == member.size;
}

// The new archive, item by item, and where each item came from.
struct Plan {
  std::vector<PackItem> items;
  std::vector<const SourceFile*> fileOf;     // per item, the source it is read from
  std::vector<const SourceFile*> unchanged;  // sources the old archive holds as they are
  std::vector<bool> replacing;               // per item: it takes an old member's place
  std::size_t toWrite = 0;                   // items read from files
};

// The sources store distinct names (Packable).
Plan MakePlan(const std::vector<SourceFile>& sources, const ArchiveReader* old, bool update) {
  Plan plan;
  std::unordered_map<std::string, std::size_t> byName;
  if (old) {
    for (std::size_t i = 0; i < old->Members().size(); ++i) {
      const Member& member = old->Members()[i];
      byName.emplace(dos::DosUpper(member.name), plan.items.size());
      plan.items.push_back({member, "", i});
      plan.fileOf.push_back(nullptr);
      plan.replacing.push_back(false);
    }
  }
  for (const SourceFile& source : sources) {
    std::string key = dos::DosUpper(source.stored);
    PackItem item{MemberOf(source), source.path, std::nullopt};
    auto at = byName.find(key);
    if (at == byName.end()) {
      byName.emplace(key, plan.items.size());
      plan.items.push_back(std::move(item));
      plan.fileOf.push_back(&source);
      plan.replacing.push_back(false);
    } else if ((update || source.found.attr.Directory()) &&
               Unchanged(source, plan.items[at->second].member)) {
      plan.unchanged.push_back(&source);
      continue;
    } else {
      plan.items[at->second] = std::move(item);
      plan.fileOf[at->second] = &source;
      plan.replacing[at->second] = true;
    }
    ++plan.toWrite;
  }
  return plan;
}

// Prints the line of every item written, and keeps count.
class PackLines final : public PackProgress {
 public:
  PackLines(const Plan& plan, Report& report)
      : plan_(plan), report_(report), stored_(plan.items.size(), false) {}

  void Stored(std::size_t item, std::string_view detail) override {
    stored_[item] = true;
    const PackItem& it = plan_.items[item];
    if (it.kept) {
      ++kept_;
      return;
    }
    bool replacing = plan_.replacing[item];
    ++(replacing ? updated_ : added_);
    std::string name = it.member.directory ? it.member.name + "\\" : it.member.name;
    PrintLine(ProgressLine(replacing ? "Updating" : "Adding", name, detail));
  }

  // A file that another program holds with sharing denied is in use: no
  // part of what is packed (the launcher's swap file, say), so leaving it
  // out is no failure.
  void Unreadable(std::size_t item, dos::ErrorCode error) override {
    if (error == dos::kSharingViolation) {
      PrintLine(ProgressLine("Skipping", plan_.items[item].member.name, kInUse));
      return;
    }
    Skipped(item, "DOS error " + std::to_string(error));
  }

  void Skipped(std::size_t item, std::string_view why) override {
    report_.Fail(Failure::kSkippedFiles,
                 "Cannot read " + plan_.items[item].source + ", left out: " + std::string(why));
  }

  bool stored(std::size_t item) const { return stored_[item]; }
  std::string Summary() const {
    return Count(added_, "member", "members") + " added, " + std::to_string(updated_) +
           " updated, " + std::to_string(kept_) + " kept";
  }

 private:
  const Plan& plan_;
  Report& report_;
  std::vector<bool> stored_;
  std::size_t added_ = 0, updated_ = 0, kept_ = 0;
};

// A file the old archive holds unchanged may be in use all the same: it
// stays, as a file in use that was left out does.
void DeleteMoved(const Plan& plan, const PackLines& lines, int threads, Report& report) {
  std::vector<const SourceFile*> moved = plan.unchanged;
  for (std::size_t i = 0; i < plan.items.size(); ++i)
    if (plan.fileOf[i] && lines.stored(i)) moved.push_back(plan.fileOf[i]);
  std::erase_if(moved, [](const SourceFile* source) { return source->found.attr.Directory(); });
  std::vector<dos::DosPath> paths;
  for (const SourceFile* source : moved) paths.emplace_back(source->path);
  std::vector<dos::DosStatus> deleted = DeleteFiles(paths, threads);
  for (std::size_t i = 0; i < moved.size(); ++i) {
    if (deleted[i].error == dos::kSharingViolation) {
      PrintLine(ProgressLine("Keeping", moved[i]->path, kInUse));
    } else if (!deleted[i].ok()) {
      report.Fail(Failure::kNotMoved, "Packed but not deleted: " + moved[i]->path);
    }
  }
}

// The archive as it stands: false (reported) when it cannot be packed into.
bool CheckArchive(const std::string& archive, bool& exists, Report& report) {
  dos::DosPath path;
  if (!ArchivePathOf(archive, path, report)) return false;
  auto attr = dos::Files().GetAttributes(path);
  exists = attr.ok();
  if (attr.ok() && attr.value.Directory()) {
    report.Fail(Failure::kCannotWrite, archive + " is a directory");
    return false;
  }
  if (attr.ok() && attr.value.ReadOnly()) {
    report.Fail(Failure::kArchiveReadOnly, "Archive is read-only: " + archive);
    return false;
  }
  if (!attr.ok() && attr.error != dos::kFileNotFound) {
    report.Fail(Failure::kCannotWrite, "No such directory for " + archive);
    return false;
  }
  return true;
}

std::vector<SourceFile> ChooseSources(const PackRequest& request, bool links, Report& report) {
  std::vector<std::string> specs = request.specs;
  if (specs.empty()) specs.push_back("*.*");
  std::vector<SourceFile> found =
      CollectSources(specs, request.sources, request.settings.threads, report);
  // Never the archive itself.
  std::erase_if(
      found, [&](const SourceFile& source) { return IsTheArchive(source.path, request.archive); });
  return Packable(std::move(found), links, report);
}

// Where the new archive is built: the temporary directory, or the
// archive's own. Empty (reported) when the temporary directory is missing.
std::string BuildDirectory(const PackRequest& request, Report& report) {
  std::string directory = request.temporaryDirectory;
  if (directory.empty()) return dos::DirectoryOf(request.archive);
  if (dos::DirectoryExists(dos::WithoutTrailingBackslash(directory))) return directory;
  report.Fail(Failure::kCannotWrite, "No such temporary directory: " + directory);
  return {};
}

// Builds the new archive under a temporary name and puts it in place of
// the old one; false (reported) when that could not be done.
bool BuildAndPlace(Engine& engine, const PackRequest& request, const std::string& directory,
                   const Plan& plan, std::unique_ptr<ArchiveReader> old, PackLines& lines,
                   Report& report) {
  bool exists = old != nullptr;
  std::string built = UniqueName(directory);
  if (built.empty()) {
    report.Fail(Failure::kCannotWrite, "No temporary name free in " + directory);
    return false;
  }
  DeleteAtExit(built);
  DiskRoom room(built);
  Outcome written =
      engine.Write(dos::DosPath(built), room, plan.items, old.get(), request.settings, lines);
  old.reset();  // closed before it is replaced
  if (written.ok()) written = ReplaceArchive(built, request.archive);
  if (written.ok()) return true;
  dos::Files().Delete(dos::DosPath(built));
  report.Fail(written.failure, written.message);
  report.Fail(written.failure, exists ? request.archive + " is left as it was"
                                      : "No archive written, no file deleted");
  return false;
}

}  // namespace

Failure Pack(Engine& engine, const PackRequest& request, Report& report) {
  bool exists = false;
  if (!CheckArchive(request.archive, exists, report)) return report.worst();
  std::string directory = BuildDirectory(request, report);
  if (directory.empty() && !request.temporaryDirectory.empty()) return report.worst();
  std::unique_ptr<ArchiveReader> old;
  if (exists) {
    Outcome opened;
    old = engine.Open(dos::DosPath(request.archive), opened);
    if (!old) {
      report.Fail(opened.failure, opened.message);
      return report.worst();
    }
  }
  std::vector<SourceFile> sources = ChooseSources(request, engine.StoresLinks(), report);
  Plan plan = MakePlan(sources, old.get(), request.update);
  PackLines lines(plan, report);
  if (plan.toWrite == 0) {
    if (!old || plan.unchanged.empty()) {
      report.Fail(Failure::kNothingToDo, "Nothing to do");
      return report.worst();
    }
    PrintLine("Archive is up to date: " + request.archive);
  } else if (BuildAndPlace(engine, request, directory, plan, std::move(old), lines, report)) {
    PrintLine(lines.Summary() + ": " + request.archive);
  } else {
    return report.worst();
  }
  if (request.move) DeleteMoved(plan, lines, request.settings.threads, report);
  return report.worst();
}

}  // namespace qel::archivers
