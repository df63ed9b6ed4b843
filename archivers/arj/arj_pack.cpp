// Packing with arj, side by side: the new and changed files go, in runs of
// consecutive items, to one arj process per run, each reading its files
// through numbered links in a scratch folder and writing an archive of its
// own there. The new archive is then written in the items' order: kept
// members copied from the old archive, directories made here, and each
// packed file's header from arj made over into a DOS one (its name, date
// and DOS attributes, and its permission bits in an extended header) with
// arj's packed bytes after it.
#include <algorithm>
#include <ctime>
#include <map>
#include <thread>

#include "archivers/arj/arj_engine.h"
#include "archivers/arj/arj_tool.h"
#include "archivers/names.h"
#include "platform/host_tool.h"
#include "platform/startup.h"

namespace qel::archivers::arj {
namespace {

constexpr const char* kFiles = "FILES";
constexpr const char* kPacked = "PACKED.ARJ";

// arj's method switches for a compression level: -m0 stores, -m1 packs
// best, -m4 fastest; -jm packs hardest of all.
std::vector<std::string> MethodSwitches(int level) {
  if (level <= kStoreOnly) return {"-m0"};
  if (level >= kMaximum) return {"-m1", "-jm"};
  if (level >= kDefaultLevel) return {"-m1"};
  if (level >= 4) return {"-m2"};
  if (level >= 2) return {"-m3"};
  return {"-m4"};
}

std::string StoredName(const Member& member) {
  std::string name = member.name;
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

// What ARJ.EXE keeps of a member in its header.
void Describe(Header& header, const Member& member) {
  header.SetName(StoredName(member));
  header.SetHostOs(kHostDos);
  header.SetFlags(static_cast<uint8_t>(header.Flags() | kFlagPathSym));
  header.SetTime(member.time.packed());
  uint8_t bits = member.attr.bits() & kDosBits;
  header.SetMode(member.directory ? bits | dos::DosAttr::kDirectory : bits);
  header.extended.clear();
  if (member.permissions) header.extended.push_back(PermissionsHeader(*member.permissions));
}

std::string Detail(const Header& header) {
  if (header.Method() == 0 || header.Original() == 0) return "stored";
  uint64_t saved =
      100 - std::min<uint64_t>(100, uint64_t{header.Packed()} * 100 / header.Original());
  return "packed " + std::to_string(saved) + "%";
}

// One arj process and what it made.
struct Run {
  std::vector<std::size_t> items;
  std::unique_ptr<dos::HostScratch> scratch;
  std::map<std::string, dos::ErrorCode> unreadable;  // numbered name: the DOS error
  Outcome outcome;
  InputFile packed;
  std::map<std::string, Header> headers;  // by numbered name
};

class Packer {
 public:
  Packer(const std::vector<PackItem>& items, ArjReader* old, const PackSettings& settings,
         PackProgress& progress)
      : items_(items), old_(old), settings_(settings), progress_(progress) {}

  Outcome Write(const dos::DosPath& path, DiskRoom& room) {
    Outcome packed = PackFiles();
    if (!packed.ok()) return packed;
    OutputFile out;
    if (!out.Create(path, &room)) return {out.failure(), "cannot create " + path.str()};
    if (!out.Write(Serialize(MainHeader()))) return Failed(out);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      Outcome written = WriteItem(i, out);
      if (!written.ok()) return written;
    }
    if (!out.Write(EndOfArchive()) || !out.Finish(true)) return Failed(out);
    return {};
  }

 private:
  static Outcome Failed(const OutputFile& out) {
    return {out.failure() == Failure::kNone ? Failure::kCannotWrite : out.failure(),
            out.failure() == Failure::kDiskFull ? "disk full" : "cannot write the archive"};
  }

  Header MainHeader() const {
    Header main = old_ ? old_->MainHeader() : NewHeader(kTypeMain, kHostDos);
    uint32_t now = dos::DosTimeFromUnixTime(std::time(nullptr)).packed();
    if (!old_) main.SetTime(now);                      // created
    if (old_) main.SetTime(DosTimeOf(main).packed());  // a Unix host's date in DOS form
    main.SetModified(now);
    main.SetHostOs(kHostDos);
    main.name.clear();
    return main;
  }

  Outcome PackFiles() {
    std::vector<std::size_t> files;
    std::vector<uint64_t> sizes;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      sizes.push_back(items_[i].member.size);
      if (!items_[i].kept && !items_[i].member.directory) files.push_back(i);
    }
    for (std::vector<std::size_t>& items : SplitWork(files, sizes, settings_.threads + 1)) {
      runs_.push_back(std::make_unique<Run>());
      runs_.back()->items = std::move(items);
    }
    std::vector<std::thread> workers;
    for (const std::unique_ptr<Run>& run : runs_) {
      Run* each = run.get();
      workers.emplace_back([this, each] { Pack(*each); });
    }
    {
      dos::Waiting waiting;
      for (std::thread& worker : workers) worker.join();
    }
    for (const std::unique_ptr<Run>& run : runs_) {
      if (!run->outcome.ok()) return run->outcome;
      for (std::size_t i : run->items) runOf_[i] = run.get();
    }
    return {};
  }

  void Pack(Run& run) {
    dos::ErrorCode error = dos::kNoError;
    run.scratch = dos::HostScratch::Make(error);
    if (!run.scratch) {
      run.outcome = CannotMakeScratch(error);
      return;
    }
    // The links in a folder of their own, taken by one wildcard: a list of
    // names would have arj search the folder once for each of them.
    if (run.scratch->MakeFolder(kFiles) != dos::kNoError) {
      run.outcome = CannotWriteIn(*run.scratch);
      return;
    }
    uint64_t bytes = 0;
    std::size_t linked = 0;
    for (std::size_t i : run.items) {
      std::string name = NumberedName(i);
      // arj reads through the link, outside DOS file sharing: a file that
      // another program holds denied is found out by opening it here.
      InputFile probe;
      dos::ErrorCode error =
          probe.Open(dos::DosPath(items_[i].source)) ? dos::kNoError : probe.error();
      probe.Close();
      if (error == dos::kNoError)
        error = run.scratch->Link(std::string(kFiles) + "/" + name, items_[i].source);
      if (error != dos::kNoError) {
        run.unreadable[name] = error;
        continue;
      }
      ++linked;
      bytes += items_[i].member.size;
    }
    if (linked == 0) return;
    std::vector<std::string> arguments = {"a", std::string("../") + kPacked, "-y", "-+", "-2d",
                                          "-i"};
    for (const std::string& method : MethodSwitches(settings_.level)) arguments.push_back(method);
    arguments.push_back("*");
    run.outcome = RunArj(arguments, run.scratch->hostPath() + "/" + kFiles, bytes, linked);
    // The links go at once, on this run's own thread.
    run.scratch->Remove(kFiles);
    if (!run.outcome.ok()) run.outcome.failure = Failure::kCannotWrite;
    if (run.outcome.ok()) run.outcome = ReadPacked(run);
  }

  static Outcome ReadPacked(Run& run) {
    if (!run.packed.Take(run.scratch->Open(kPacked)))
      return {Failure::kCannotWrite, "arj wrote no archive: " + run.outcome.message};
    Header main;
    std::vector<Header> members;
    Outcome read;
    if (!ReadArchive(run.packed, main, members, read))
      return {Failure::kCannotWrite, "arj wrote a damaged archive: " + read.message};
    std::string said = run.outcome.message;
    for (Header& header : members) run.headers[header.name] = std::move(header);
    run.outcome.message = said;
    return {Failure::kNone, said};
  }

  Outcome WriteItem(std::size_t i, OutputFile& out) {
    const PackItem& item = items_[i];
    if (item.kept) {
      if (!old_) return {Failure::kDamaged, "the old archive is not an ARJ archive"};
      Outcome copied = old_->CopyMember(*item.kept, out);
      if (copied.ok()) progress_.Stored(i, "kept");
      return copied;
    }
    if (item.member.directory) {
      Header header = NewHeader(kTypeDirectory, kHostDos);
      Describe(header, item.member);
      if (!out.Write(Serialize(header))) return Failed(out);
      progress_.Stored(i, "");
      return {};
    }
    Run& run = *runOf_.at(i);
    std::string name = NumberedName(i);
    auto found = run.headers.find(name);
    if (found == run.headers.end()) {
      auto unreadable = run.unreadable.find(name);
      if (unreadable != run.unreadable.end()) {
        progress_.Unreadable(i, unreadable->second);
      } else {
        progress_.Skipped(i, "arj could not read it: " + run.outcome.message);
      }
      return {};
    }
    Header header = found->second;
    Describe(header, item.member);
    if (!out.Write(Serialize(header))) return Failed(out);
    Outcome copied = CopyBytes(run.packed, found->second.dataOffset, header.Packed(), out);
    if (copied.ok()) progress_.Stored(i, Detail(header));
    return copied;
  }

  const std::vector<PackItem>& items_;
  ArjReader* old_;
  const PackSettings& settings_;
  PackProgress& progress_;
  std::vector<std::unique_ptr<Run>> runs_;
  std::map<std::size_t, Run*> runOf_;
};

}  // namespace

Outcome ArjEngine::Write(const dos::DosPath& path, DiskRoom& room,
                         const std::vector<PackItem>& items, ArchiveReader* old,
                         const PackSettings& settings, PackProgress& progress) {
  Packer packer(items, dynamic_cast<ArjReader*>(old), settings, progress);
  return packer.Write(path, room);
}

}  // namespace qel::archivers::arj
