#include "launcher/interrupted_run.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "fileutil/file_util.h"
#include "fileutil/own_names.h"
#include "launcher/archive_check.h"
#include "launcher/closing_note.h"
#include "launcher/kept_archive.h"
#include "launcher/product_files.h"
#include "launcher/product_restore.h"
#include "launcher/steps.h"
#include "platform/dos_files.h"
#include "platform/host_names.h"
#include "platform/host_tool.h"
#include "platform/paths.h"

namespace qel {
namespace {

constexpr std::string_view kTemporaryPattern = "~Q*.*";

// Only names the archivers give their temporaries: any other might hold
// what reads as another entry of the record, or as a path.
std::vector<std::string> TemporaryNames(std::string_view directory) {
  return OwnFilesMatching(std::string(directory).append(kTemporaryPattern));
}

// A record is input like any file: it names the files to remove, but only
// names of our own count, and only in the folders the settings of this run
// name for them. Whatever folder a line gives, the settings' own is used.
const dos::DirText* RunFolder(std::string_view directory,
                              std::initializer_list<const dos::DirText*> folders) {
  for (const dos::DirText* folder : folders)
    if (!folder->empty() && dos::SameDirectory(*folder, directory)) return folder;
  return nullptr;
}

// The swap files of the cut-short run: ours, in this run's SwapDirectory.
void RemoveSwapFiles(const RecordedRun& run, const ProductConfig& config) {
  for (std::string_view name : {kArchiverSwapFile, kMainSwapFile}) {
    bool recorded =
        std::any_of(run.swapFiles.begin(), run.swapFiles.end(), [&](const std::string& path) {
          return dos::DosUpper(dos::BaseName(path)) == name &&
                 RunFolder(dos::DirectoryOf(path), {&config.SwapDirectory});
        });
    if (recorded) RemoveLeftover(std::string(config.SwapDirectory.view()) + std::string(name));
  }
}

// The archivers' temporaries in TemporaryArchiveDir and beside the archive
// that were not there before the packer ran.
void RemoveTemporaries(const RecordedRun& run, const ProductConfig& config) {
  for (const TemporaryPlace& place : run.temporaries) {
    const dos::DirText* folder =
        RunFolder(place.directory, {&config.TemporaryArchiveDir, &config.ProductArchiveDirectory});
    if (!folder) continue;
    for (const std::string& name : TemporaryNames(*folder))
      if (std::find(place.existing.begin(), place.existing.end(), name) == place.existing.end())
        RemoveLeftover(std::string(folder->view()) + name);
  }
}

// What the run made by name: a backup's temporary, the folder a restore
// unpacked into (in the product directory).
void RemoveMade(const RecordedRun& run, const ProductConfig& config,
                std::string_view launchDirectory) {
  for (const std::string& path : run.made) {
    std::string_view name = dos::BaseName(path);
    const dos::DirText* folder =
        RunFolder(dos::DirectoryOf(path), {&config.ProductDirectory, &config.MakeBackup});
    if (!folder || !IsTemporaryFileName(name)) continue;
    std::string own = std::string(folder->view()) + std::string(name);
    if (dos::DirectoryExists(own))
      RemoveOwnFolder(own, launchDirectory);
    else
      RemoveLeftover(own);
  }
}

// The files the cut-short run made; one that a live process holds is
// another run's (in a directory two products share), and stays. So does a
// private folder of a DOSBox run that some program still holds.
void RemoveLeftovers(const RecordedRun& run, const ProductRun& now) {
  // A private folder of a DOSBox run that no program holds any longer.
  dos::RemoveAbandonedScratches();
  RemoveSwapFiles(run, now.config);
  RemoveTemporaries(run, now.config);
  RemoveMade(run, now.config, now.launch.LaunchDirectory);
}

// A run cut short after its archive was kept aside: which copy of the
// product tells. Its successor, once whole under its name, or the kept
// archive otherwise (this run then sets the product's files right from it
// and packs them anew).
void TakeUpKeptArchive(ProductRun& run) {
  const ProductConfig& config = run.config;
  const RecordedRun& left = run.record.LeftOver();
  dos::PathText archive = ArchivePath(config), kept = KeptArchivePath(config);
  bool archiveThere = dos::FileExists(archive);
  run.launch.ArchiveHoldsLatest = left.archivePlaced && archiveThere;
  if (!left.keptAside || !dos::FileExists(kept)) return;
  bool secondName = archiveThere && dos::SameFile(kept, archive);
  bool successor =
      archiveThere && (left.archivePlaced || (!secondName && ArchiveReadsWhole(archive)));
  if (successor && CommitArchive(archive).ok()) {
    dos::Files().ForceDelete(kept);
    run.launch.ArchiveHoldsLatest = true;
    return;
  }
  if (left.puttingBack && ReturnKeptArchive(config)) return;
  // A successor cut short holds nothing that the kept archive and the
  // product's files do not.
  if (archiveThere && !secondName) dos::Files().ForceDelete(archive);
  run.launch.Resumed = true;
  run.launch.ArchiveKeptAside = true;
  run.launch.ResumedFromKeptArchive = true;
}

// Who holds the record: the run's oldest process (QEL, or the main program
// that outlived it), and since when.
std::string InUseHelp(const ProductConfig& config) {
  std::vector<dos::FileHolder> holders = dos::FileHolders(RunRecordPath(config).view());
  std::string record(RunRecordPath(config).view());
  std::string text =
      "Another run of " + std::string(config.ProductName.view()) + " holds " + record;
  if (!holders.empty()) {
    const dos::FileHolder& oldest = holders.front();
    char since[32];
    unsigned date = oldest.since.date(), time = oldest.since.time();
    std::snprintf(since, sizeof since, "%04u-%02u-%02u %02u:%02u", 1980 + (date >> 9),
                  (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63);
    text += ": process " + std::to_string(oldest.process) + " (" + oldest.program +
            "), running since " + since;
    if (holders.size() > 1)
      text += ", and " + std::to_string(holders.size() - 1) + " processes it started";
  }
  return text + ". The product is free again when that run ends.";
}

}  // namespace

TemporaryPlace TemporariesIn(std::string_view directory) {
  return {std::string(directory), TemporaryNames(directory)};
}

StepOutcome TakeRunRecord(ProductRun& run) {
  const ProductConfig& config = run.config;
  RunRecord& record = run.record;
  std::vector<std::string> named = {"  " + std::string(RunRecordPath(config).view())};
  switch (record.Take(config)) {
    case RunRecord::Taken::kInUse: {
      StepOutcome stop = StopWith("Product is in use", {InUseHelp(config)});
      stop.next = "run QEL " + std::string(config.ProductName.view()) +
                  " again once the other run has ended.";
      return stop;
    }
    case RunRecord::Taken::kUnusable:
      named.push_back("  is no file QEL can keep its run record in: remove it");
      return StopWith("Unusable run record, remove it", named);
    case RunRecord::Taken::kFailed:
      return StopWith("Unable to create run record", named);
    case RunRecord::Taken::kFresh:
      break;
    case RunRecord::Taken::kLeftOver: {
      const RecordedRun& left = record.LeftOver();
      if (left.product != config.ProductName.view()) break;
      RemoveLeftovers(left, run);
      run.launch.FinishesCutShort = true;
      if (!config.FirstTime) TakeUpKeptArchive(run);
      if (run.launch.Resumed) break;
      // Cut short after the archive went: the product is what its
      // directory holds, and nothing of it is to be unpacked over it.
      run.launch.Resumed = !config.FirstTime && (left.OnlyUnpacked() || left.keptAside) &&
                           !dos::FileExists(ArchivePath(config)) && HoldsProductFiles(config);
      break;
    }
  }
  bool kept = run.launch.ArchiveKeptAside;
  if (!record.BeginRun(config.ProductName.view(), config.FirstTime, run.launch.Resumed && !kept,
                       kept))
    return RecordNotWritten(record);
  NoteRunUnderway(config);
  return GoOn();
}

}  // namespace qel
