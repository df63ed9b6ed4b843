// The one small interface between the archivers' shared front end and the
// engine of each kind (ZIP, ARJ, LZH, SQZ, HYP): an engine lists and
// extracts the members of an archive, and writes a new archive from a list
// of members. Everything else (command lines, choosing files, safety,
// dates, attributes, the temporary archive and its replacing the old one,
// moving) is the front end's, the same for every kind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/failure.h"
#include "archivers/file_io.h"
#include "platform/dos_attr.h"
#include "platform/dos_error.h"
#include "platform/dos_string.h"
#include "platform/dos_time.h"

namespace qel::archivers {

// One member of an archive, in the terms every kind shares.
struct Member {
  std::string name;  // DOS form, "SUB\B.DAT"; a directory without a final "\"
  bool directory = false;
  uint64_t size = 0;  // unpacked bytes
  uint64_t packedSize = 0;
  dos::DosDateTime time;
  dos::DosAttr attr;                    // read-only, hidden, system, archive; directory for one
  std::optional<uint16_t> permissions;  // the host's bits (0777), where the kind carries them
  // A symbolic link: where it leads, in DOS form ("..\LIB\X"). Made after
  // every other member, never followed; its size is what the kind stores.
  std::optional<std::string> link;
};

inline constexpr uint16_t kOwnerWrite = 0200;

// A Unix mode a member carries: its permission bits, and read-only for a
// file its owner may not write, since not every Unix archiver sets the DOS
// bit (bsdtar, Python's zipfile, LHA for Unix).
inline void TakeUnixMode(Member& member, uint16_t mode) {
  member.permissions = mode & 0777;
  if (!member.directory && !(mode & kOwnerWrite))
    member.attr = member.attr.With(dos::DosAttr::kReadOnly);
}

// The outcome of one step: a failure and the words that tell the user why.
struct Outcome {
  Failure failure = Failure::kNone;
  std::string message;
  bool ok() const { return failure == Failure::kNone; }
};

// Where the bytes of a member being extracted go.
class MemberOutput {
 public:
  virtual ~MemberOutput() = default;
  // False: the output failed (a full disk, say) and the engine stops.
  virtual bool Write(std::span<const uint8_t> data) = 0;
};

// An archive open for listing and extracting.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  virtual const std::vector<Member>& Members() const = 0;
  // Decodes a member that is not a directory into `out`, and checks it
  // against its CRC and size: a member that fails is reported here, and the
  // front end deletes what was written of it.
  virtual Outcome Extract(std::size_t index, MemberOutput& out) = 0;
  // True when Extract may run for several members at once, on several
  // threads; the front end then extracts side by side.
  virtual bool ExtractsConcurrently() const { return false; }
  // The progress verb for extracting a member, "Inflating" or "Extracting".
  virtual std::string_view ExtractVerb(std::size_t) const { return "Extracting"; }
};

// One member of an archive being written, in its place in the archive.
struct PackItem {
  Member member;                    // the name stored and what is kept of the file
  std::string source;               // a new or changed file: the DOS path to read
  std::optional<std::size_t> kept;  // or a member of the old archive, carried over unchanged
};

// Told of every item, in order, as it is written or left out.
class PackProgress {
 public:
  virtual ~PackProgress() = default;
  // The item is in the archive; `detail` says how ("deflated 62%").
  virtual void Stored(std::size_t item, std::string_view detail) = 0;
  // The item's file could not be opened or read, with that DOS error; it
  // is left out and the rest goes on.
  virtual void Unreadable(std::size_t item, dos::ErrorCode error) = 0;
  // The item cannot be stored (`why`: its name is too long for the format,
  // the host tool failed on it); it is left out and the rest goes on.
  virtual void Skipped(std::size_t item, std::string_view why) = 0;
};

// The compression levels every kind understands: 0 stores, 9 packs hardest.
inline constexpr int kStoreOnly = 0;
inline constexpr int kFastest = 1;
inline constexpr int kDefaultLevel = 6;
inline constexpr int kMaximum = 9;

struct PackSettings {
  int level = kDefaultLevel;
  int threads = 0;  // worker threads beside the caller's; 0 does all on the caller's
};

class Engine {
 public:
  virtual ~Engine() = default;
  // Opens an archive. Null when it cannot be read as this kind, with the
  // failure (damaged, cut short) and its message in `outcome`.
  virtual std::unique_ptr<ArchiveReader> Open(const dos::DosPath& archive, Outcome& outcome) = 0;
  // Writes a new archive at `path` holding the items in order, the kept
  // ones taken from `old`; on success it is complete, committed to the disk
  // and closed. On failure nothing is left at `path`.
  virtual Outcome Write(const dos::DosPath& path, DiskRoom& room,
                        const std::vector<PackItem>& items, ArchiveReader* old,
                        const PackSettings& settings, PackProgress& progress) = 0;
  // Whether the kind holds a symbolic link as a link (ZIP, LZH); the front
  // end passes links over for one that does not.
  virtual bool StoresLinks() const { return false; }
};

}  // namespace qel::archivers
