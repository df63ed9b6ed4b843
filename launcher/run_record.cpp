#include "launcher/run_record.h"

#include <span>

#include "fileutil/own_names.h"

namespace qel {
namespace {

constexpr std::string_view kHeader = "QEL run record";
constexpr std::string_view kLineEnd = "\r\n";
// More than any run writes; a longer file is no record of ours.
constexpr uint32_t kMostRead = 1 << 20;

std::string ReadAll(dos::FileHandle handle) {
  dos::FileSystem& files = dos::Files();
  std::string text;
  uint8_t buffer[4096];
  while (text.size() < kMostRead) {
    auto got = files.Read(handle, buffer);
    if (!got.ok() || got.value == 0) break;
    text.append(reinterpret_cast<const char*>(buffer), got.value);
  }
  return text;
}

void TakeEntry(RecordedRun& run, std::string_view key, std::string_view value) {
  if (key == "Product") {
    run.product = value;
  } else if (key == "Archive") {
    if (value == "none") run.firstTime = true;
    if (value == "deleted") run.archiveDeleted = true;
    if (value == "placed") run.archivePlaced = true;
  } else if (key == "Kept") {
    if (value == "aside") run.keptAside = true;
    if (value == "back") run.puttingBack = true;
  } else if (key == "Step") {
    run.lastStep = value;
  } else if (key == "Finished") {
    run.finished = true;
  } else if (key == "SwapFile") {
    run.swapFiles.emplace_back(value);
  } else if (key == "Temporaries") {
    run.temporaries.push_back({std::string(value), {}});
  } else if (key == "Existing" && !run.temporaries.empty()) {
    run.temporaries.back().existing.emplace_back(value);
  } else if (key == "Made") {
    run.made.emplace_back(value);
  }
}

// Whether what the record's name leads to can be held as a record of ours:
// a file with a second name would get the lines under that name too.
bool HasOtherNames(dos::FileHandle handle) {
  auto stamp = dos::Files().GetFileStamp(handle);
  return stamp.ok() && stamp.value.links > 1;
}

}  // namespace

dos::PathText RunRecordPath(const ProductConfig& config) {
  return dos::PathText(std::string(config.ProductArchiveDirectory.view()) +
                       RunRecordName(config.ProductName.view()));
}

RecordedRun ParseRunRecord(std::string_view text) {
  RecordedRun run;
  for (std::size_t end; (end = text.find(kLineEnd)) != std::string_view::npos;
       text.remove_prefix(end + kLineEnd.size())) {
    std::string_view line = text.substr(0, end);
    // The first "=" splits the line, so a value may hold more of them.
    // "Product=DEMO\r\nStep=files" gives the product DEMO and no step, since the second line has
    // no end.
    std::size_t equals = line.find('=');
    if (line == kHeader)
      run = RecordedRun();
    else if (equals != std::string_view::npos)
      TakeEntry(run, line.substr(0, equals), line.substr(equals + 1));
  }
  return run;
}

RunRecord::Taken RunRecord::Take(const ProductConfig& config) {
  dos::FileSystem& files = dos::Files();
  path_ = RunRecordPath(config);
  // A link at the record's name (a main program may leave one where the
  // product directory holds the archive) would take its lines elsewhere.
  if (files.IsLink(path_)) files.ForceDelete(path_);
  constexpr uint8_t kHeld = dos::kOpenReadWrite | dos::kDenyAll;
  auto opened = files.Open(path_, kHeld);
  if (opened.error == dos::kFileNotFound) {
    // Created empty, then opened as the lock: a run that comes between
    // the two (or made it first) takes the lock, and finds nothing to
    // finish.
    auto created = files.CreateNew(path_, dos::kNormalFile);
    if (created.ok()) files.Close(created.value);
    opened = created.ok() || created.error == dos::kFileExists
                 ? files.Open(path_, kHeld)
                 : dos::DosResult<dos::FileHandle>::Failure(created.error);
  }
  if (opened.error == dos::kSharingViolation) return Taken::kInUse;
  // A folder, a FIFO or a read-only file of that name.
  if (opened.error == dos::kAccessDenied) return Taken::kUnusable;
  if (!opened.ok()) return Taken::kFailed;
  if (HasOtherNames(opened.value)) {
    files.Close(opened.value);
    return Taken::kUnusable;
  }
  handle_ = opened.value;
  held_ = true;
  files.HandToChildren(handle_);
  leftOver_ = ParseRunRecord(ReadAll(handle_));
  files.Seek(handle_, 0, dos::SeekOrigin::kEnd);
  bool nothingLeft = leftOver_.product.empty() || leftOver_.finished;
  return nothingLeft ? Taken::kFresh : Taken::kLeftOver;
}

bool RunRecord::Append(const std::vector<Entry>& entries, bool guards) {
  if (!held_) return true;
  std::string lines;
  for (const auto& [key, value] : entries) {
    lines += key == kHeader ? std::string(key) : std::string(key) + "=" + std::string(value);
    lines += kLineEnd;
  }
  dos::FileSystem& files = dos::Files();
  auto written =
      files.Write(handle_, std::span(reinterpret_cast<const uint8_t*>(lines.data()), lines.size()));
  if (!written.ok() || written.value != lines.size()) return false;
  // On the disk before what it guards is done; the rest only informs.
  if (guards && !files.Commit(handle_).ok()) return false;
  for (const auto& [key, value] : entries)
    if (key != kHeader) TakeEntry(now_, key, value);
  return true;
}

bool RunRecord::BeginRun(std::string_view product, bool firstTime, bool resumed, bool keptAside) {
  now_ = RecordedRun();
  std::vector<Entry> entries = {{kHeader, ""}, {"Product", product}};
  if (firstTime) entries.push_back({"Archive", "none"});
  if (resumed) entries.push_back({"Archive", "deleted"});
  if (keptAside) entries.push_back({"Kept", "aside"});
  // Committed too: a disk that cannot take it stops the run before it
  // has done anything.
  return Append(entries);
}

bool RunRecord::Reached(std::string_view step) { return Append({{"Step", step}}, false); }
bool RunRecord::ArchiveDeleting() { return Append({{"Archive", "deleted"}}); }
bool RunRecord::KeepingAside() { return Append({{"Kept", "aside"}}); }
bool RunRecord::PuttingBack() { return Append({{"Kept", "back"}}); }
bool RunRecord::ArchivePlaced() { return Append({{"Archive", "placed"}}); }
// What the next run removes, of our own, where a run cut short left it;
// written before it is made, for a stop of the program. A stop of the
// machine that loses the entry leaves a file of ours behind, no product
// file: not worth a wait for the disk.
bool RunRecord::SwapFile(std::string_view path) { return Append({{"SwapFile", path}}, false); }
bool RunRecord::Made(std::string_view path) { return Append({{"Made", path}}); }

bool RunRecord::Temporaries(const TemporaryPlace& place) {
  std::vector<Entry> entries = {{"Temporaries", place.directory}};
  for (const std::string& name : place.existing) entries.push_back({"Existing", name});
  return Append(entries, false);  // as SwapFile
}

RunRecord::~RunRecord() {
  if (held_) dos::Files().Close(handle_);
}

void RunRecord::Finish() {
  if (!held_) return;
  // The record goes whatever this line comes to: a next run that finds it
  // all the same finds nothing of this run's left to finish.
  (void)Append({{"Finished", "Yes"}}, false);
  dos::FileSystem& files = dos::Files();
  files.Close(handle_);
  held_ = false;
  files.Delete(path_);
}

}  // namespace qel
