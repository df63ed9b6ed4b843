#include <algorithm>

#include "archivers/zip/deflate.h"
#include "archivers/zip/zip_engine.h"
#include "archivers/zip/zip_methods.h"
#include "platform/cp437.h"

namespace qel::archivers::zip {
namespace {

constexpr uint32_t kBlock = 1 << 20;
constexpr uint8_t kDosAttrBits = 0x27;  // read-only, hidden, system, archive
constexpr uint8_t kDosDirectory = 0x10;
// Hosts whose names, without the UTF-8 flag, are in the PC's code page:
// MS-DOS (FAT), OS/2 (HPFS), Windows NT (NTFS), Windows 95 (VFAT).
constexpr uint8_t kCp437Hosts[] = {0, 6, 11, 14};

Outcome Damaged(std::string message) { return {Failure::kDamaged, std::move(message)}; }
Outcome CutShort() { return {Failure::kCutShort, "the archive is cut short"}; }
// What a failed write reports; the front end tells the output's own reason.
const Outcome kWriteFailed{Failure::kCannotWrite, "cannot write"};

// The end record's place in `tail` (the file's last bytes), or -1.
long FindEndRecord(std::span<const uint8_t> tail) {
  long fallback = -1;
  for (long at = static_cast<long>(tail.size()) - static_cast<long>(kEndSize); at >= 0; --at) {
    std::span<const uint8_t> record = tail.subspan(at);
    if (kSignature.Get(record) != kEndSignature) continue;
    std::size_t end = at + kEndSize + kEndCommentLength.Get(record);
    if (end == tail.size()) return at;
    if (end < tail.size() && fallback < 0) fallback = at;
  }
  return fallback;
}

// The data of the first extra field of that tag; none when there is none.
std::optional<std::span<const uint8_t>> ExtraField(std::span<const uint8_t> extra, uint16_t tag) {
  while (extra.size() >= kExtraHeaderSize) {
    uint16_t length = layout::Le16{2}.Get(extra);
    if (kExtraHeaderSize + length > extra.size()) break;
    if (layout::Le16{0}.Get(extra) == tag) return extra.subspan(kExtraHeaderSize, length);
    extra = extra.subspan(kExtraHeaderSize + length);
  }
  return std::nullopt;
}

// Takes the sizes and the offset that the ZIP64 field holds for the
// fields that hold its mark, in their order; false when it lacks one.
bool TakeZip64(std::span<const uint8_t> extra, CentralRecord& record) {
  if (record.size != kZip64Mark && record.packed != kZip64Mark && record.offset != kZip64Mark)
    return true;
  std::optional<std::span<const uint8_t>> field = ExtraField(extra, kZip64Extra);
  std::size_t at = 0;
  for (uint64_t* value : {&record.size, &record.packed, &record.offset}) {
    if (*value != kZip64Mark) continue;
    if (!field || at + 8 > field->size()) return false;
    *value = layout::Le64{at}.Get(*field);
    at += 8;
  }
  return true;
}

// The name in the host's characters: the Unicode path field's when its
// CRC is that of the stored name; as stored when the UTF-8 flag says so or
// a host other than the PC's wrote it; otherwise code page 437.
std::string HostName(const CentralRecord& record, std::span<const uint8_t> extra) {
  if (auto unicode = ExtraField(extra, kUnicodePathExtra)) {
    auto name = std::span(reinterpret_cast<const uint8_t*>(record.name.data()), record.name.size());
    if (unicode->size() > 5 && (*unicode)[0] == 1 &&
        layout::Le32{1}.Get(*unicode) == Crc32(0, name))
      return std::string(unicode->begin() + 5, unicode->end());
  }
  if (record.flags & kFlagUtf8) return record.name;
  uint8_t host = record.madeBy >> 8;
  if (std::find(std::begin(kCp437Hosts), std::end(kCp437Hosts), host) == std::end(kCp437Hosts))
    return record.name;
  return dos::Cp437NameToUtf8(record.name);
}

// A Unix member of the link type; its data is the target.
bool IsLink(const CentralRecord& record) {
  return (record.madeBy >> 8) == kHostUnix && (record.external >> 16 & kUnixType) == kUnixLink;
}

constexpr std::size_t kLongestTarget = 4096;

Member MemberOf(const CentralRecord& record) {
  Member member;
  member.name = record.name;
  std::replace(member.name.begin(), member.name.end(), '/', '\\');
  uint8_t dos = static_cast<uint8_t>(record.external & 0xFF);
  member.directory = (!member.name.empty() && member.name.back() == '\\') ||
                     ((dos & kDosDirectory) && record.size == 0);
  while (!member.name.empty() && member.name.back() == '\\') member.name.pop_back();
  member.size = record.size;
  member.packedSize = record.packed;
  member.time = dos::DosDateTime::FromParts(record.date, record.time);
  uint8_t bits = dos & kDosAttrBits;
  if (member.directory) bits = (bits & ~dos::DosAttr::kArchive) | dos::DosAttr::kDirectory;
  member.attr = dos::DosAttr(bits);
  uint16_t unixMode = static_cast<uint16_t>(record.external >> 16);
  if ((record.madeBy >> 8) == kHostUnix && unixMode != 0) TakeUnixMode(member, unixMode);
  return member;
}

std::string RefusalOf(const CentralRecord& record) {
  if (record.flags & kFlagEncrypted) return "encrypted, not extracted";
  if (!Unpacks(record.method)) return RefusalOfMethod(record.method);
  return {};
}

}  // namespace

bool ZipReader::Load(const dos::DosPath& path, Outcome& outcome) {
  if (!file_.Open(path)) {
    outcome = {Failure::kArchiveMissing,
               "Cannot open " + path.str() + " (DOS error " + std::to_string(file_.error()) + ")"};
    return false;
  }
  uint64_t size = file_.size();
  std::vector<uint8_t> head(4, 0);
  bool looksLikeZip =
      size >= 4 && file_.ReadExactly(0, head) && kSignature.Get(head) == kLocalSignature;
  std::vector<uint8_t> tail(std::min<uint64_t>(size, kEndSize + kMaxComment));
  if (!file_.ReadExactly(size - tail.size(), tail)) {
    outcome = Damaged("Cannot read " + path.str());
    return false;
  }
  long at = FindEndRecord(tail);
  if (at < 0) {
    outcome = looksLikeZip ? CutShort() : Damaged("not a ZIP archive");
    outcome.message = path.str() + ": " + outcome.message;
    return false;
  }
  std::span<const uint8_t> end = std::span(tail).subspan(at);
  if (uint16_t part = kEndDisk.Get(end); part != 0 && part != 0xFFFF) {
    outcome = Damaged(path.str() + ": part " + std::to_string(part + 1) +
                      " of a split archive; split archives are not supported");
    return false;
  }
  uint64_t endAt = size - tail.size() + static_cast<uint64_t>(at);
  Directory found{kEndEntries.Get(end), kEndDirectorySize.Get(end), kEndDirectoryOffset.Get(end),
                  endAt};
  bool marked =
      found.entries == kMostMembers || found.size == kZip64Mark || found.offset == kZip64Mark;
  if ((marked && !ReadZip64End(endAt, found, outcome)) || !FindDirectory(found, outcome)) {
    outcome.message = path.str() + ": " + outcome.message;
    return false;
  }
  std::vector<uint8_t> directory(found.size);
  if (!file_.ReadExactly(found.offset + base_, directory)) {
    outcome = Damaged("Cannot read " + path.str());
    return false;
  }
  if (!ParseDirectory(directory, found.entries, found.offset + base_, outcome)) {
    outcome.message = path.str() + ": " + outcome.message;
    return false;
  }
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (IsLink(records_[i])) ReadLinkTarget(i);
  return true;
}

// A link's data is where it leads, "/" between the parts; one that cannot
// be read (or is longer than a host path) is refused, not made.
void ZipReader::ReadLinkTarget(std::size_t index) {
  if (!refusals_[index].empty()) return;
  struct Target final : MemberOutput {
    std::string text;
    bool Write(std::span<const uint8_t> data) override {
      text.append(data.begin(), data.end());
      return text.size() <= kLongestTarget;
    }
  } target;
  Outcome read = records_[index].size <= kLongestTarget ? Extract(index, target)
                                                        : Outcome{Failure::kDamaged, "too long"};
  if (!read.ok()) {
    refusals_[index] = "a link whose target cannot be read (" + read.message + ")";
    return;
  }
  std::replace(target.text.begin(), target.text.end(), '/', '\\');
  members_[index].link = std::move(target.text);
}

// An end record whose count or place holds its mark may be followed by a
// ZIP64 one: a locator just before the end record points to it, and it has
// the count (more than 65,535 members) and the directory's size and place.
// An archive with bytes before its first header has it where the locator
// says plus those bytes: right before the locator.
bool ZipReader::ReadZip64End(uint64_t endAt, Directory& found, Outcome& outcome) {
  std::vector<uint8_t> locator(kZip64LocatorSize);
  if (endAt < kZip64LocatorSize || !file_.ReadExactly(endAt - kZip64LocatorSize, locator) ||
      kSignature.Get(locator) != kZip64EndLocatorSignature)
    return true;  // none: the end record says all
  uint64_t locatorAt = endAt - kZip64LocatorSize;
  std::vector<uint8_t> record(kZip64EndSize);
  for (uint64_t recordAt : {kZip64LocatorEndOffset.Get(locator), locatorAt - kZip64EndSize}) {
    if (recordAt > locatorAt || locatorAt - recordAt < kZip64EndSize ||
        !file_.ReadExactly(recordAt, record) || kSignature.Get(record) != kZip64EndSignature)
      continue;
    found = {kZip64Entries.Get(record), kZip64DirectorySize.Get(record),
             kZip64DirectoryOffset.Get(record), recordAt};
    return true;
  }
  outcome = Damaged("the ZIP64 end record is damaged");
  return false;
}

// The directory ends where the end record (or the ZIP64 one) begins: when
// it is not at the place the end record gives, but as many bytes further
// on as that leaves before the end, the archive has those bytes before its
// first header (a self-extractor, padding), and every place is shifted.
bool ZipReader::FindDirectory(const Directory& found, Outcome& outcome) {
  if (found.offset > found.endsAt || found.endsAt - found.offset < found.size) {
    outcome = Damaged("the central directory lies outside the archive");
    return false;
  }
  uint64_t shift = found.endsAt - found.offset - found.size;
  std::vector<uint8_t> signature(kSignatureSize);
  auto central = [&](uint64_t at) {
    return file_.ReadExactly(at, signature) && kSignature.Get(signature) == kCentralSignature;
  };
  base_ = 0;
  if (shift > 0 && found.entries > 0 && !central(found.offset) && central(found.offset + shift))
    base_ = shift;
  return true;
}

bool ZipReader::ParseDirectory(std::span<const uint8_t> directory, uint64_t entries, uint64_t end,
                               Outcome& outcome) {
  // Each entry takes at least its fixed part: a count beyond that is damage.
  if (entries > directory.size() / kCentralSize) {
    outcome = Damaged("the central directory is damaged");
    return false;
  }
  std::size_t at = 0;
  for (uint64_t i = 0; i < entries; ++i) {
    if (at + kCentralSize > directory.size() ||
        kSignature.Get(directory.subspan(at)) != kCentralSignature) {
      outcome = Damaged("the central directory is damaged");
      return false;
    }
    std::span<const uint8_t> entry = directory.subspan(at);
    std::size_t nameLength = kCentral.nameLength.Get(entry);
    std::size_t extraLength = kCentral.extraLength.Get(entry);
    std::size_t length = kCentralSize + nameLength + extraLength + kCentralCommentLength.Get(entry);
    if (at + length > directory.size()) {
      outcome = Damaged("the central directory is damaged");
      return false;
    }
    CentralRecord record;
    record.madeBy = kCentralMadeBy.Get(entry);
    record.needed = kCentral.needed.Get(entry);
    record.flags = kCentral.flags.Get(entry);
    record.method = kCentral.method.Get(entry);
    record.time = kCentral.time.Get(entry);
    record.date = kCentral.date.Get(entry);
    record.crc = kCentral.crc.Get(entry);
    record.packed = kCentral.packed.Get(entry);
    record.size = kCentral.unpacked.Get(entry);
    record.external = kCentralExternal.Get(entry);
    record.offset = kCentralOffset.Get(entry);
    record.name.assign(entry.begin() + kCentralSize, entry.begin() + kCentralSize + nameLength);
    std::span<const uint8_t> extra = entry.subspan(kCentralSize + nameLength, extraLength);
    if (!TakeZip64(extra, record)) {
      outcome = Damaged("a ZIP64 size or offset is missing");
      return false;
    }
    // A name read in another character set is kept in UTF-8 from now on,
    // so that a writer carrying the member over keeps its characters.
    std::string name = HostName(record, extra);
    if (name != record.name) {
      record.name = std::move(name);
      record.flags |= kFlagUtf8;
    }
    if (record.offset > end || end - record.offset < kLocalSize) {
      outcome = Damaged("a member lies outside the archive");
      return false;
    }
    members_.push_back(MemberOf(record));
    refusals_.push_back(RefusalOf(record));
    records_.push_back(std::move(record));
    at += length;
  }
  return true;
}

std::string_view ZipReader::ExtractVerb(std::size_t index) const {
  return ExtractVerbOf(records_[index].method);
}

// Several threads read at once: a read at an offset leaves the file's
// position alone.
Outcome ZipReader::ReadBlock(uint64_t offset, std::span<uint8_t> into) {
  if (offset > file_.size() || file_.size() - offset < into.size()) return CutShort();
  if (!file_.ReadExactly(offset, into)) return Damaged("a read error");
  return {};
}

// With bytes before the first header, a member's header is that many bytes
// further on; a writer that left its data descriptors out of the places
// (some do) has the first members where the places say.
Outcome ZipReader::Locate(std::size_t index, uint64_t& start, std::vector<uint8_t>* packed) {
  Outcome found = LocateAt(index, records_[index].offset + base_, start, packed);
  if (found.ok() || base_ == 0) return found;
  Outcome unshifted = LocateAt(index, records_[index].offset, start, packed);
  return unshifted.ok() ? unshifted : found;
}

Outcome ZipReader::LocateAt(std::size_t index, uint64_t offset, uint64_t& start,
                            std::vector<uint8_t>* packed) {
  const CentralRecord& record = records_[index];
  // One read for the header, the name and (usually) the data: the local
  // extra field is seldom longer than the slack.
  constexpr std::size_t kSlack = 64;
  uint64_t want = kLocalSize + record.name.size() + kSlack + (packed ? record.packed : 0);
  want = std::min<uint64_t>(want, file_.size() - std::min(file_.size(), offset));
  std::vector<uint8_t> block(static_cast<std::size_t>(want));
  if (block.size() < kLocalSize) return CutShort();
  Outcome read = ReadBlock(offset, block);
  if (!read.ok()) return read;
  if (kSignature.Get(block) != kLocalSignature) return Damaged("a local header is missing");
  std::size_t skip = kLocalSize + kLocal.nameLength.Get(block) + kLocal.extraLength.Get(block);
  start = offset + skip;
  if (start > file_.size() || file_.size() - start < record.packed) return CutShort();
  if (!packed) return {};
  if (skip + record.packed <= block.size()) {
    packed->assign(block.begin() + skip, block.begin() + skip + record.packed);
    return {};
  }
  packed->resize(record.packed);
  return ReadBlock(start, *packed);
}

Outcome ZipReader::CopyPacked(std::size_t index,
                              const std::function<bool(std::span<const uint8_t>)>& sink) {
  uint64_t start = 0;
  Outcome located = Locate(index, start, nullptr);
  if (!located.ok()) return located;
  std::vector<uint8_t> block;
  for (uint64_t done = 0, total = records_[index].packed; done < total;) {
    block.resize(std::min<uint64_t>(kBlock, total - done));
    Outcome read = ReadBlock(start + done, block);
    if (!read.ok()) return read;
    if (!sink(block)) return {Failure::kCannotWrite, "cannot write"};
    done += block.size();
  }
  return {};
}

Outcome ZipReader::Extract(std::size_t index, MemberOutput& out) {
  const CentralRecord& record = records_[index];
  if (!refusals_[index].empty()) return {Failure::kSkippedMembers, refusals_[index]};
  if (record.method == kStored && record.packed != record.size)
    return {Failure::kBadCheck, "wrong size"};
  uint32_t crc = 0;
  bool whole = record.size <= kWholeLimit && record.packed <= kWholeLimit;
  bool ours = record.method == kStored || record.method == kDeflated;
  Outcome done = !ours   ? ExtractDecoded(index, out, crc)
                 : whole ? ExtractWhole(index, out, crc)
                         : ExtractStreamed(index, out, crc);
  if (done.ok() && crc != record.crc) return {Failure::kBadCheck, "CRC error"};
  return done;
}

// In memory, read along with its header: the member is checked before a
// byte of it is written.
Outcome ZipReader::ExtractWhole(std::size_t index, MemberOutput& out, uint32_t& crc) {
  const CentralRecord& record = records_[index];
  std::vector<uint8_t> packed;
  uint64_t start = 0;
  Outcome located = Locate(index, start, &packed);
  if (!located.ok()) return located;
  bool stored = record.method == kStored;
  std::vector<uint8_t> data = stored ? std::move(packed) : std::vector<uint8_t>(record.size);
  if (!stored && !InflateWhole(packed, data))
    return {Failure::kBadCheck, "damaged data or wrong size"};
  crc = Crc32(0, data);
  if (crc == record.crc && !out.Write(data)) return kWriteFailed;
  return {};
}

// Block by block: members too large to hold.
Outcome ZipReader::ExtractStreamed(std::size_t index, MemberOutput& out, uint32_t& crc) {
  const CentralRecord& record = records_[index];
  uint64_t start = 0;
  Outcome located = Locate(index, start, nullptr);
  if (!located.ok()) return located;
  InflateStream inflater;
  std::vector<uint8_t> in, made(kBlock);
  uint64_t total = 0;
  bool ended = record.method == kStored;
  // Unpacks `rest` and writes it on, until the inflater wants more input
  // (with `rest` empty: what it still holds) or the stream ends.
  auto inflate = [&](std::span<const uint8_t> rest) -> Outcome {
    do {
      std::size_t used = 0, count = 0;
      if (!inflater.Take(rest, made, used, count, ended))
        return {Failure::kBadCheck, "damaged data"};
      total += count;
      if (total > record.size) return {Failure::kBadCheck, "wrong size"};
      crc = Crc32(crc, std::span(made).first(count));
      if (!out.Write(std::span(made).first(count))) return kWriteFailed;
      rest = rest.subspan(used);
      if (used == 0 && count == 0) break;
    } while (!ended);
    return {};
  };
  for (uint64_t done = 0; done < record.packed;) {
    in.resize(std::min<uint64_t>(kBlock, record.packed - done));
    Outcome read = ReadBlock(start + done, in);
    if (!read.ok()) return read;
    done += in.size();
    if (record.method == kStored) {
      crc = Crc32(crc, in);
      if (!out.Write(in)) return kWriteFailed;
      continue;
    }
    Outcome unpacked = inflate(in);
    if (!unpacked.ok()) return unpacked;
  }
  if (!ended) {
    Outcome unpacked = inflate({});
    if (!unpacked.ok()) return unpacked;
  }
  if (!ended || (record.method == kDeflated && total != record.size))
    return {Failure::kBadCheck, "wrong size"};
  return {};
}

// Through a decoder of decoder.h. A small member is read whole with its
// header and checked before a byte of it is written, as ExtractWhole does;
// a large one is read and written block by block.
Outcome ZipReader::ExtractDecoded(std::size_t index, MemberOutput& out, uint32_t& crc) {
  const CentralRecord& record = records_[index];
  bool whole = record.size <= kWholeLimit && record.packed <= kWholeLimit;
  std::vector<uint8_t> packed, held;
  uint64_t start = 0, done = 0;
  Outcome located = Locate(index, start, whole ? &packed : nullptr);
  if (!located.ok()) return located;
  Outcome read;
  PackedInput input = [&]() -> std::span<const uint8_t> {
    if (whole) return done++ == 0 ? std::span<const uint8_t>(packed) : std::span<const uint8_t>();
    if (done == record.packed || !read.ok()) return {};
    packed.resize(std::min<uint64_t>(kBlock, record.packed - done));
    read = ReadBlock(start + done, packed);
    done += packed.size();
    return read.ok() ? std::span<const uint8_t>(packed) : std::span<const uint8_t>();
  };
  UnpackedOutput output = [&](std::span<const uint8_t> bytes) {
    crc = Crc32(crc, bytes);
    if (!whole) return out.Write(bytes);
    held.insert(held.end(), bytes.begin(), bytes.end());
    return true;
  };
  Decoded decoded = DecodeMember(input, {record.method, record.flags, record.size}, output);
  if (!read.ok()) return read;
  if (decoded == Decoded::kStopped) return kWriteFailed;
  if (decoded == Decoded::kNoMemory) return {Failure::kNoMemory, "not enough memory to unpack it"};
  if (decoded == Decoded::kDamaged) return {Failure::kBadCheck, "damaged data or wrong size"};
  if (whole && crc == record.crc && !out.Write(held)) return kWriteFailed;
  return {};
}

std::unique_ptr<ArchiveReader> ZipEngine::Open(const dos::DosPath& archive, Outcome& outcome) {
  auto reader = std::make_unique<ZipReader>();
  if (!reader->Load(archive, outcome)) return nullptr;
  return reader;
}

}  // namespace qel::archivers::zip
