#include <algorithm>
#include <variant>

#include "archivers/whole_members.h"
#include "archivers/zip/deflate.h"
#include "archivers/zip/parallel_deflate.h"
#include "archivers/zip/zip_engine.h"

namespace qel::archivers::zip {
namespace {

constexpr uint16_t kNeededStored = 10;

// True only for well-formed multi-byte sequences with at least one present. Plain ASCII gives
// false, so such names go without the UTF-8 flag.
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
    uint32_t type = member.link ? kUnixLink : member.directory ? kUnixDirectory : kUnixFile;
    record.external |= (type | *member.permissions) << 16;
  } else {
    record.madeBy = kHostDos << 8 | kSpecVersion;
  }
  return record;
}

uint32_t Crc(std::span<const uint8_t> data) { return Crc32(0, data); }

std::string Detail(const CentralRecord& record) {
  if ((record.external >> 16 & kUnixType) == kUnixLink) return "link";
  if (record.method == kStored || record.size == 0) return "stored";
  uint64_t saved = 100 - record.packed * 100 / record.size;
  return "deflated " + std::to_string(saved) + "%";
}

class ZipWriter {
 public:
  ZipWriter(const std::vector<PackItem>& items, ZipReader* old, const PackSettings& settings,
            PackProgress& progress)
      : items_(items), old_(old), settings_(settings), progress_(progress) {}

  Outcome Write(const dos::DosPath& path, DiskRoom& room) {
    if (!out_.Create(path, &room)) return Failed("Cannot create " + path.str());
    WholeMembers whole(items_, settings_, kWholeLimit, {Crc, DeflateWhole});
    if (!whole.Run(progress_, [this](WholeMember member) { return Put(std::move(member)); }))
      return Failed("Cannot write " + path.str());
    if (!PutDirectory() || !out_.Finish(true)) return Failed("Cannot write " + path.str());
    return {};
  }

 private:
  Outcome Failed(std::string message) {
    Failure failure = out_.failure() == Failure::kNone ? Failure::kCannotWrite : out_.failure();
    if (failure == Failure::kDiskFull) message = "Disk full: " + out_.path().str();
    // A step that stored its own outcome has already abandoned the output, and its message is more
    // exact than the general one.
    if (outcome_.failure != Failure::kNone) return outcome_;
    out_.Abandon();
    return {failure, message};
  }

  // A directory, or a file read whole: its record and its data.
  bool Put(WholeMember member) {
    std::size_t index = member.item;
    if (member.kind == WholeMember::kKept) return PutKept(index);
    if (member.kind == WholeMember::kLarge) return PutLarge(index);
    if (member.kind == WholeMember::kLink) return PutLink(index);
    CentralRecord record = RecordOf(items_[index].member);
    record.needed =
        member.compressed || member.kind == WholeMember::kDirectory ? kSpecVersion : kNeededStored;
    record.method = member.compressed ? kDeflated : kStored;
    record.crc = member.crc;
    record.size = member.size;
    record.packed = member.data.size();
    if (!Begin(record) || !out_.Write(member.data)) return false;
    return Done(index, std::move(record));
  }

  // Past 4 GiB a member's place needs ZIP64 too; `zip64` keeps room for the
  // large sizes of a file streamed in.
  bool Begin(CentralRecord& record, bool zip64 = false) {
    record.offset = out_.Position();
    if (zip64 || CentralNeedsZip64(record)) NeedZip64(record);
    return out_.Write(LocalHeader(record, zip64));
  }

  bool Done(std::size_t index, CentralRecord record) {
    const PackItem& item = items_[index];
    progress_.Stored(index, item.kept || item.member.directory ? "" : Detail(record));
    records_.push_back(std::move(record));
    return true;
  }

  // A link as Info-ZIP stores one: a Unix member of that type whose data,
  // stored, is where it leads, with "/" between the parts.
  bool PutLink(std::size_t index) {
    const Member& link = items_[index].member;
    std::string target = *link.link;
    std::replace(target.begin(), target.end(), '\\', '/');
    auto data = std::span(reinterpret_cast<const uint8_t*>(target.data()), target.size());
    CentralRecord record = RecordOf(link);
    record.needed = kNeededStored;
    record.crc = Crc(data);
    record.size = record.packed = data.size();
    if (!Begin(record) || !out_.Write(data)) return false;
    return Done(index, std::move(record));
  }

  bool PutKept(std::size_t index) {
    if (!old_) return false;
    std::size_t member = *items_[index].kept;
    CentralRecord record = old_->Record(member);
    // Were the flag left set, a reader would expect a descriptor after the data.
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

  // A file too large to hold: read, packed (on the workers) and written
  // block by block, its header finished once the sizes are known. One that deflate does not
  // shrink is read again and stored over what was written.
  bool PutLarge(std::size_t index) {
    const PackItem& item = items_[index];
    InputFile input;
    if (!input.Open(dos::DosPath(item.source))) {
      progress_.Unreadable(index, input.error());
      return true;
    }
    CentralRecord record = RecordOf(item.member);
    // A file found at 4 GiB - 1 or more may be larger still: its sizes
    // need ZIP64, in a header of the length it will have.
    bool zip64 = input.size() >= kZip64Mark || item.member.size >= kZip64Mark;
    if (!Begin(record, zip64)) return false;
    uint64_t dataStart = out_.Position();
    bool deflate = settings_.level > kStoreOnly;
    if (!Stream(index, input, deflate, dataStart, zip64, record)) return false;
    if (deflate && record.packed >= record.size &&
        (!out_.Rewind(dataStart) || !Stream(index, input, false, dataStart, zip64, record)))
      return false;
    if (!out_.WriteAt(record.offset, LocalHeader(record, zip64))) return false;
    return Done(index, std::move(record));
  }

  // The whole input, deflated or stored, written from `dataStart` on; the
  // record gets its method, CRC and sizes. Without room for ZIP64 sizes in
  // its header, a file that has grown to 4 GiB since it was found fails.
  bool Stream(std::size_t index, InputFile& input, bool deflate, uint64_t dataStart, bool zip64,
              CentralRecord& record) {
    record.method = deflate ? kDeflated : kStored;
    record.needed = deflate ? kSpecVersion : kNeededStored;
    if (zip64) NeedZip64(record);
    record.crc = 0;
    ParallelDeflate deflater(settings_.level, settings_.threads);
    std::vector<uint8_t> block(1 << 20), packed;
    uint64_t total = 0;
    for (;;) {
      uint32_t got = 0;
      if (!input.ReadAt(total, block, got)) {
        outcome_ = {Failure::kCannotWrite, "Cannot read " + items_[index].source + " (DOS error " +
                                               std::to_string(input.error()) + ")"};
        out_.Abandon();
        return false;
      }
      std::span<const uint8_t> data = std::span(block).first(got);
      total += got;
      record.crc = Crc32(record.crc, data);
      bool last = got < block.size() || (!zip64 && total >= kZip64Mark);
      packed.clear();
      if (deflate && !deflater.Put(data, last, packed)) return false;
      if (!out_.Write(deflate ? std::span<const uint8_t>(packed) : data)) return false;
      if (last) break;
    }
    record.size = total;
    record.packed = out_.Position() - dataStart;
    return zip64 || !LocalNeedsZip64(record);
  }

  bool PutDirectory() {
    std::vector<uint8_t> directory;
    for (const CentralRecord& record : records_) AppendCentralEntry(directory, record);
    uint64_t at = out_.Position();
    uint64_t size = directory.size();
    // Beyond 65,535 members, or 4 GiB, only a ZIP64 end record can say
    // how many and where.
    bool many = records_.size() > kMostMembers;
    if (many || at >= kZip64Mark || size >= kZip64Mark)
      AppendZip64End(directory, records_.size(), size, at);
    AppendEndRecord(directory, static_cast<uint16_t>(many ? kMostMembers : records_.size()), size,
                    at);
    return out_.Write(directory);
  }

  const std::vector<PackItem>& items_;
  // Null when there is no old archive or it is not a ZipReader; a kept item then fails the write.
  ZipReader* old_;
  const PackSettings& settings_;
  PackProgress& progress_;
  OutputFile out_;
  // In the order the members were written, which becomes the order of the directory.
  std::vector<CentralRecord> records_;
  // Set by steps that know the exact cause, such as a failed read or copy, before they return
  // false.
  Outcome outcome_;
};

}  // namespace

Outcome ZipEngine::Write(const dos::DosPath& path, DiskRoom& room,
                         const std::vector<PackItem>& items, ArchiveReader* old,
                         const PackSettings& settings, PackProgress& progress) {
  return ZipWriter(items, dynamic_cast<ZipReader*>(old), settings, progress).Write(path, room);
}

}  // namespace qel::archivers::zip
