// What start-up records about the machine before anything changes, and what
// the end of the run reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "launcher/product_snapshot.h"
#include "platform/dos_string.h"
#include "platform/environment.h"
#include "platform/screen.h"

namespace qel {

// An environment block the launcher uses: the process's own, or a copy the
// launcher made and owns.
class EnvironmentDescriptor {
 public:
  EnvironmentDescriptor() = default;
  EnvironmentDescriptor(const EnvironmentDescriptor&) = delete;
  EnvironmentDescriptor& operator=(const EnvironmentDescriptor&) = delete;

  bool empty() const { return block_ == nullptr; }
  const dos::EnvBlock* block() const { return block_; }
  bool OwnsCopy() const { return block_ == &copy_; }
  // Describes a block that someone else owns.
  void Describe(const dos::EnvBlock* block) { block_ = block; }
  // Takes a copy into the launcher's care.
  void Own(dos::EnvBlock copy);
  dos::EnvBlock* OwnedCopy() { return OwnsCopy() ? &copy_ : nullptr; }
  // Frees an owned copy and empties the descriptor; one without a copy is
  // left alone.
  void Release();

 private:
  const dos::EnvBlock* block_ = nullptr;
  dos::EnvBlock copy_;
};

struct LaunchState {
  uint8_t StartTextAttr = 0x07;
  uint8_t StartCursorColumn = 1;
  uint8_t StartCursorRow = 1;
  uint8_t StartVideoMode = 3;
  uint16_t ScreenColumns = 80;
  uint16_t ScreenRows = 25;
  dos::SavedRegion StartScreen;  // empty when the heap was short
  dos::DirText LaunchDirectory;
  EnvironmentDescriptor StartEnvironment;
  EnvironmentDescriptor ProductEnvironment;
  uint16_t MainExitCode = 0;
  // The host signal that ended the main program (which its exit word cannot
  // tell apart), 0 when it ended by itself.
  uint8_t MainEndSignal = 0;
  // The main program's end is not known (DOSBox closed before the program
  // ended): QEL then ends with 255, as after a program it could not start.
  bool MainEndUnknown = false;
  // A stop with a message that a child ended by this signal caused: QEL then
  // ends as a shell reports that signal, with 128 + it, not 255.
  uint8_t StopSignal = 0;
  // This run finishes one that was cut short after the archive was deleted
  // or kept aside: the product's files are taken as unpacked (set right
  // from the kept archive, when there is one), and packed anew.
  bool Resumed = false;
  // This run found a record that a run of the product cut short left, and
  // cleared what that run made before going on.
  bool FinishesCutShort = false;
  // The archive is kept aside (KeptArchivePath) until its successor is on
  // the disk under its name; as a second name of it when it is updated in
  // place.
  bool ArchiveKeptAside = false;
  // Resumed with the archive kept aside as the product: the files a stop
  // left short were set right from it.
  bool ResumedFromKeptArchive = false;
  // The archive was made by a run cut short after its main program: it
  // holds the latest of every file it holds.
  bool ArchiveHoldsLatest = false;
  // The product directory holds what the archive held and nothing else:
  // unpacked into a directory that held none of the product's files.
  bool UnpackedAlone = false;
  // The product after the unpack, when the run may find it unchanged.
  ProductSnapshot Unpacked;
  // What the product directory held when the run found it unchanged after
  // its main program: what the clean-up deletes, the archive put back
  // holding it, with nothing packed or moved since.
  std::optional<TreeListing> LeftUnchanged;
  // Said under the status lines at the normal end of the run: files the run
  // kept and why.
  std::vector<std::string> Notices;
};

LaunchState& Launch();

}  // namespace qel
