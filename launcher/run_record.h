// The record of a run in progress: "QEL$" + ProductName + ".RUN" beside the
// product archive. It says which product, which step was reached, where the
// product is while its archive is gone, and which swap files and temporaries
// the run made, so that the next run can finish what one cut short did.
//
// It is the product's lock too. The run holds it open, shared with nobody,
// and hands it to every child it starts: it is held for exactly as long as
// any process of the run lives (a main program outliving a QEL killed with
// SIGKILL included), and a second run's open of it fails with 32. A record
// that nothing holds any more is one to finish.
//
// Entries are lines appended through that handle, each written whole in one
// write, and committed before what it guards is done: the run's start,
// where the product is (kept aside, deleted, put back, placed) and what the
// run made by name. The step reached, the swap file and the archivers'
// temporaries only inform: they reach the disk with the next commit, and
// one a machine stop loses names a file of ours, never one of the
// product's. A run cut short at any moment, the machine stopping included,
// leaves whole entries and, at most, a last line without its end, which
// does not count. Each run begins a section of its own; the last section is
// the one that tells. What a record says is input like any file: the next
// run acts on it only within the folders its own settings name.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/product_config.h"
#include "platform/dos_files.h"
#include "platform/dos_string.h"

namespace qel {

// QEL$<ProductName>.RUN in ProductArchiveDirectory.
dos::PathText RunRecordPath(const ProductConfig& config);

// A directory where the run's archivers made temporaries of their own, and
// the names of that kind already there before they ran (none of them theirs).
struct TemporaryPlace {
  std::string directory;  // with a trailing "\"
  std::vector<std::string> existing;
};

// What a run's section says.
struct RecordedRun {
  std::string product;
  std::string lastStep;  // the step reached, as RunSteps() names it
  // The product is in the product directory only: its archive was deleted
  // (by this run or by one it resumed), or a first run had none yet.
  bool archiveDeleted = false;
  bool firstTime = false;
  bool OnlyUnpacked() const { return archiveDeleted || firstTime; }
  // The archive was kept aside (KeptArchivePath) once the product was
  // unpacked: it holds the product until its successor is on the disk.
  bool keptAside = false;
  // It was going back under its own name, the product being unchanged.
  bool puttingBack = false;
  // The new archive was read back whole and is on the disk under its name.
  bool archivePlaced = false;
  bool finished = false;  // it came to its normal end
  std::vector<std::string> swapFiles;
  std::vector<TemporaryPlace> temporaries;
  // Files and folders of our own that the run made by name: the temporary
  // of a backup, the folder a restore unpacks into.
  std::vector<std::string> made;
};

// The text of a record: the last section, whole lines only.
RecordedRun ParseRunRecord(std::string_view text);

class RunRecord {
 public:
  enum class Taken { kFresh, kLeftOver, kInUse, kUnusable, kFailed };

  RunRecord() = default;
  // Lets go of the record and leaves it: a run that ends without finishing
  // leaves it for the next one.
  ~RunRecord();
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // Opens the product's record, shared with nobody and handed to every
  // child, or creates it. kLeftOver: a run that nothing holds any more left
  // it (LeftOver() says what it recorded); kInUse: a live run holds it;
  // kUnusable: something that can be no record of ours has its name (a
  // folder, a FIFO, a read-only file, a file with another name too, whose
  // other name would get the lines); kFailed: it can be neither opened nor
  // created.
  Taken Take(const ProductConfig& config);
  bool Held() const { return held_; }
  const dos::PathText& path() const { return path_; }
  const RecordedRun& LeftOver() const { return leftOver_; }
  // This run's own section as written so far.
  const RecordedRun& Now() const { return now_; }

  // The entries of this run; nothing while the record is not held. Each is
  // checked: false when it could not be written whole, or (for one that
  // guards what follows) committed to the disk; what it guards is then not
  // to be done. `firstTime`: the run has no archive yet; `resumed`: one it
  // finishes deleted it; `keptAside`: one it finishes kept it aside.
  [[nodiscard]] bool BeginRun(std::string_view product, bool firstTime, bool resumed,
                              bool keptAside);
  [[nodiscard]] bool Reached(std::string_view step);
  [[nodiscard]] bool ArchiveDeleting();
  [[nodiscard]] bool KeepingAside();
  [[nodiscard]] bool PuttingBack();
  [[nodiscard]] bool ArchivePlaced();
  [[nodiscard]] bool SwapFile(std::string_view path);
  [[nodiscard]] bool Temporaries(const TemporaryPlace& place);
  [[nodiscard]] bool Made(std::string_view path);

  // Nothing is left to finish: the record goes (a child still holding it
  // keeps it, marked finished, for as long as it lives).
  void Finish();

 private:
  // Key and value; the section's header stands alone.
  using Entry = std::pair<std::string_view, std::string_view>;
  // `guards`: committed to the disk at once, since what follows relies on it.
  bool Append(const std::vector<Entry>& entries, bool guards = true);

  dos::PathText path_;
  dos::FileHandle handle_ = 0;
  bool held_ = false;
  RecordedRun leftOver_;
  RecordedRun now_;
};

}  // namespace qel
