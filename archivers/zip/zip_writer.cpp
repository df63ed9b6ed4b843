#include <algorithm>
#include <variant>

#include "archivers/work_queue.h"
#include "archivers/zip/deflate.h"
#include "archivers/zip/zip_engine.h"

namespace qel::archivers::zip {
namespace {

constexpr uint64_t kInFlightBytes = 256u << 20;
constexpr uint16_t kNeededStored = 10;

// What a worker made of one item.
struct Packed {
  enum Kind { kKept, kDirectory, kFile, kLarge, kUnreadable } kind = kFile;
  std::size_t item = 0;
  uint32_t crc = 0;
  uint32_t size = 0;
  bool deflated = false;
  std::vector<uint8_t> data;             // kFile: what goes after the local header
  dos::ErrorCode error = dos::kNoError;  // kUnreadable: why
};

bool IsUtf8(std::string_view text) {
  bool wide = false;
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    wide |= length > 1;
    i += length;
  }
  return wide;
}

// The record of a new member, all but its sizes, CRC and offset.
CentralRecord RecordOf(const Member& member) {
  CentralRecord record;
  record.name = member.name;
  std::replace(record.name.begin(), record.name.end(), '\\', '/');
  if (member.directory) record.name += '/';
  if (IsUtf8(record.name)) record.flags |= kFlagUtf8;
  record.time = member.time.time();
  record.date = member.time.date();
  uint32_t dos = member.attr.bits() & 0x27;
  if (member.directory) dos = (dos & ~dos::DosAttr::kArchive) | dos::DosAttr::kDirectory;
  record.external = dos;
  if (member.permissions) {
    uint32_t type = member.directory ? kUnixDirectory : kUnixFile;
    record.external |= (type | *member.permissions) << 16;
  } else {
    record.madeBy = kHostDos << 8 | kSpecVersion;
  }
  return record;
}

std::string Detail(const CentralRecord& record) {
  if (record.method == kStored || record.size == 0) return "stored";
  uint64_t saved = 100 - uint64_t{record.packed} * 100 / record.size;
  return "deflated " + std::to_string(saved) + "%";
}

class ZipWriter {
 public:
  ZipWriter(const std::vector<PackItem>& items, ZipReader* old, const PackSettings& settings,
            PackProgress& progress)
      : items_(items), old_(old), settings_(settings), progress_(progress) {}

  Outcome Write(const dos::DosPath& path, DiskRoom& room) {
    if (items_.size() > 0xFFFF) return {Failure::kCannotWrite, "more than 65,535 members"};
    if (!out_.Create(path, &room)) return Failed("Cannot create " + path.str());
    OrderedWork<Packed> work(settings_.threads);
    uint64_t inFlight = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      Packed packed = Classify(i);
      inFlight += Weight(i);
      if (packed.kind == Packed::kFile) {
        // Read and packed on a worker: small files cost their host calls.
        const std::string& source = items_[i].source;
        work.Submit([packed = std::move(packed), &source, level = settings_.level]() mutable {
          return Pack(std::move(packed), source, level);
        });
      } else {
        work.Submit([packed = std::move(packed)]() mutable { return std::move(packed); });
      }
      while (work.pending() > 0 &&
             (inFlight > kInFlightBytes ||
              work.pending() > 4 * static_cast<std::size_t>(settings_.threads) + 1)) {
        if (!Put(work.Next(), inFlight)) return Failed("Cannot write " + path.str());
      }
    }
    while (work.pending() > 0)
      if (!Put(work.Next(), inFlight)) return Failed("Cannot write " + path.str());
    if (!PutDirectory() || !out_.Finish(true)) return Failed("Cannot write " + path.str());
    return {};
  }

 private:
  Outcome Failed(std::string message) {
    Failure failure = out_.failure() == Failure::kNone ? Failure::kCannotWrite : out_.failure();
    if (failure == Failure::kDiskFull) message = "Disk full: " + out_.path().str();
    if (outcome_.failure != Failure::kNone) return outcome_;
    out_.Abandon();
    return {failure, message};
  }

  // The bytes an item holds in memory between its reading and its writing.
  uint64_t Weight(std::size_t index) const {
    const PackItem& item = items_[index];
    bool held = !item.kept && !item.member.directory && item.member.size <= kWholeLimit;
    return held ? item.member.size : 0;
  }

  // What an item is, on the calling thread; files are read by the workers.
  Packed Classify(std::size_t index) const {
    const PackItem& item = items_[index];
    Packed packed;
    packed.item = index;
    if (item.kept) {
      packed.kind = Packed::kKept;
    } else if (item.member.directory) {
      packed.kind = Packed::kDirectory;
    } else if (item.member.size > kWholeLimit) {
      packed.kind = Packed::kLarge;
    } else {
      packed.size = item.member.size;
    }
    return packed;
  }

  // On a worker: read, CRC and deflate; a member that does not shrink is
  // stored, one that grew too large since it was found is streamed.
  static Packed Pack(Packed packed, const std::string& source, int level) {
    dos::ErrorCode error = dos::kNoError;
    if (!ReadWholeFile(dos::DosPath(source), packed.size, kWholeLimit + 1, packed.data, error)) {
      packed.kind = Packed::kUnreadable;
      packed.error = error;
      return packed;
    }
    if (packed.data.size() > kWholeLimit) {
      packed.kind = Packed::kLarge;
      packed.data = {};
      return packed;
    }
    packed.size = static_cast<uint32_t>(packed.data.size());
    packed.crc = Crc32(0, packed.data);
    std::vector<uint8_t> deflated;
    if (level > kStoreOnly && DeflateWhole(packed.data, level, deflated)) {
      packed.data = std::move(deflated);
      packed.deflated = true;
    }
    return packed;
  }

  bool Put(Packed packed, uint64_t& inFlight) {
    inFlight -= Weight(packed.item);
    std::size_t index = packed.item;
    switch (packed.kind) {
      case Packed::kUnreadable:
        progress_.Unreadable(index, packed.error);
        return true;
      case Packed::kKept:
        return PutKept(index);
      case Packed::kLarge:
        return PutLarge(index);
      case Packed::kDirectory:
      case Packed::kFile:
        break;
    }
    CentralRecord record = RecordOf(items_[index].member);
    record.needed =
        packed.deflated || packed.kind == Packed::kDirectory ? kSpecVersion : kNeededStored;
    record.method = packed.deflated ? kDeflated : kStored;
    record.crc = packed.crc;
    record.size = packed.size;
    record.packed = static_cast<uint32_t>(packed.data.size());
    if (!Begin(record) || !out_.Write(packed.data)) return false;
    return Done(index, std::move(record));
  }

  bool Begin(CentralRecord& record) {
    if (out_.Position() > 0xFFFFFFFFu) return false;
    record.offset = static_cast<uint32_t>(out_.Position());
    return out_.Write(LocalHeader(record));
  }

  bool Done(std::size_t index, CentralRecord record) {
    if (out_.Position() > 0xFFFFFFFFu) return false;
    const PackItem& item = items_[index];
    progress_.Stored(index, item.kept || item.member.directory ? "" : Detail(record));
    records_.push_back(std::move(record));
    return true;
  }

  bool PutKept(std::size_t index) {
    if (!old_) return false;
    std::size_t member = *items_[index].kept;
    CentralRecord record = old_->Record(member);
    record.flags &= ~kFlagDescriptor;  // the sizes are in the local header now
    if (!Begin(record)) return false;
    Outcome copied = old_->CopyPacked(
        member, [this](std::span<const uint8_t> block) { return out_.Write(block); });
    if (!copied.ok()) {
      outcome_ = {copied.failure, old_->Members()[member].name + ": " + copied.message};
      out_.Abandon();
      return false;
    }
    return Done(index, std::move(record));
  }

  // A file too large to hold: read, packed and written block by block, its
  // header finished once the sizes are known.
  bool PutLarge(std::size_t index) {
    const PackItem& item = items_[index];
    InputFile input;
    if (!input.Open(dos::DosPath(item.source))) {
      progress_.Unreadable(index, input.error());
      return true;
    }
    CentralRecord record = RecordOf(item.member);
    record.method = settings_.level > kStoreOnly ? kDeflated : kStored;
    record.needed = record.method == kDeflated ? kSpecVersion : kNeededStored;
    if (!Begin(record)) return false;
    uint64_t dataStart = out_.Position();
    DeflateStream deflater(settings_.level);
    std::vector<uint8_t> block(1 << 20), packed;
    uint64_t total = 0;
    for (;;) {
      uint32_t got = 0;
      if (!input.Read(block, got)) {
        outcome_ = {Failure::kCannotWrite, "Cannot read " + item.source + " (DOS error " +
                                               std::to_string(input.error()) + ")"};
        out_.Abandon();
        return false;
      }
      std::span<const uint8_t> data = std::span(block).first(got);
      total += got;
      record.crc = Crc32(record.crc, data);
      bool last = got < block.size() || total > 0xFFFFFFFFu;
      packed.clear();
      if (record.method == kStored)
        packed.assign(data.begin(), data.end());
      else if (!deflater.Put(data, last, packed))
        return false;
      if (!out_.Write(packed)) return false;
      if (last) break;
    }
    if (total > 0xFFFFFFFFu) return false;
    record.size = static_cast<uint32_t>(total);
    record.packed = static_cast<uint32_t>(out_.Position() - dataStart);
    if (!out_.WriteAt(record.offset, LocalHeader(record))) return false;
    return Done(index, std::move(record));
  }

  bool PutDirectory() {
    std::vector<uint8_t> directory;
    for (const CentralRecord& record : records_) AppendCentralEntry(directory, record);
    uint64_t at = out_.Position();
    if (at > 0xFFFFFFFFu) return false;
    AppendEndRecord(directory, static_cast<uint16_t>(records_.size()),
                    static_cast<uint32_t>(directory.size()), static_cast<uint32_t>(at));
    return out_.Write(directory);
  }

  const std::vector<PackItem>& items_;
  ZipReader* old_;
  const PackSettings& settings_;
  PackProgress& progress_;
  OutputFile out_;
  std::vector<CentralRecord> records_;
  Outcome outcome_;
};

}  // namespace

Outcome ZipEngine::Write(const dos::DosPath& path, DiskRoom& room,
                         const std::vector<PackItem>& items, ArchiveReader* old,
                         const PackSettings& settings, PackProgress& progress) {
  return ZipWriter(items, dynamic_cast<ZipReader*>(old), settings, progress).Write(path, room);
}

}  // namespace qel::archivers::zip
