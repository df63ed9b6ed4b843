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
// write, and committed before what it guards is done (the step reached only
// informs): a run cut short at any moment leaves whole entries and, at most,
// a last line without its end, which does not count. Each run begins a section of its own; the last
// section is the one that tells.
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
  bool finished = false;  // it came to its normal end
  std::vector<std::string> swapFiles;
  std::vector<TemporaryPlace> temporaries;
};

// The text of a record: the last section, whole lines only.
RecordedRun ParseRunRecord(std::string_view text);

class RunRecord {
 public:
  enum class Taken { kFresh, kLeftOver, kInUse, kFailed };

  RunRecord() = default;
  // Lets go of the record and leaves it: a run that ends without finishing
  // leaves it for the next one.
  ~RunRecord();
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;

  // Opens the product's record, shared with nobody and handed to every
  // child, or creates it. kLeftOver: a run that nothing holds any more left
  // it (LeftOver() says what it recorded); kInUse: a live run holds it;
  // kFailed: it can be neither opened nor created.
  Taken Take(const ProductConfig& config);
  bool Held() const { return held_; }
  const RecordedRun& LeftOver() const { return leftOver_; }
  // This run's own section as written so far.
  const RecordedRun& Now() const { return now_; }

  // The entries of this run; nothing while the record is not held.
  // `firstTime`: the run has no archive yet; `resumed`: one it finishes
  // deleted it.
  void BeginRun(std::string_view product, bool firstTime, bool resumed);
  void Reached(std::string_view step);
  void ArchiveDeleting();
  void SwapFile(std::string_view path);
  void Temporaries(const TemporaryPlace& place);

  // Nothing is left to finish: the record goes (a child still holding it
  // keeps it, marked finished, for as long as it lives).
  void Finish();

 private:
  // Key and value; the section's header stands alone.
  using Entry = std::pair<std::string_view, std::string_view>;
  // `guards`: committed to the disk at once, since what follows relies on it.
  void Append(const std::vector<Entry>& entries, bool guards = true);

  dos::PathText path_;
  dos::FileHandle handle_ = 0;
  bool held_ = false;
  RecordedRun leftOver_;
  RecordedRun now_;
};

}  // namespace qel
