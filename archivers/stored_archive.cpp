/*
 * Reads and writes archives of stored members for any StoredFormat. Open loads a StoredArchive,
 * whose walker lists the members and their places; Extract and CopyRaw then work from those places
 * by index. Write hands the items to a StoredWriter, which puts out the prologue, the items in the
 * format's order and the epilogue. Kept members are copied byte for byte from the old archive,
 * while new files are read from the disk and get their CRC once their data is written.
 */
#include "archivers/stored_archive.h"

#include <numeric>

namespace qel::archivers {

namespace {

constexpr std::size_t kBlock = 1 << 20;
// ByteSource reaches offsets below 2 GiB, and so does every archive here.
constexpr uint64_t kArchiveLimit = INT32_MAX;

Member MemberOf(const StoredMemberInfo& info) {
  Member member;
  member.name = info.name;
  member.directory = info.directory;
  member.size = info.directory ? 0 : info.size;
  member.packedSize = info.packedSize;
  member.time = info.time;
  member.attr = info.attr;
  return member;
}

}  // namespace

std::vector<std::size_t> StoredFormat::WriteOrder(const std::vector<PackItem>& items) const {
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  return order;
}

bool StoredArchive::Load(const StoredFormat& format, const dos::DosPath& path, Outcome& outcome) {
  // Extract opens the archive again by this path, while file_ stays open for CopyRaw.
  path_ = path;
  if (!file_.Open(path)) {
    outcome = {Failure::kArchiveMissing, "Cannot open " + path.str()};
    return false;
  }
  std::unique_ptr<StoredWalker> walker = format.Walker(file_.source());
  if (!walker->Start()) {
    outcome = {Failure::kDamaged,
               path.str() + ": not an " + std::string(format.Kind()) + " archive"};
    return false;
  }
  StoredMemberInfo info;
  for (;;) {
    MemberStep step = walker->Next(info);
    if (step == MemberStep::kEnd) return true;
    // Damage anywhere fails the whole load, even after good members; StoredEngine::Open then drops
    // the reader and returns null.
    if (step == MemberStep::kDamaged) {
      outcome = walker->cutShort()
                    ? Outcome{Failure::kCutShort, path.str() + ": the archive is cut short"}
                    : Outcome{Failure::kDamaged, path.str() + ": the archive is damaged"};
      return false;
    }
    // The two lists grow together, so one index finds a member in both.
    members_.push_back(MemberOf(info));
    places_.push_back(info);
  }
}

Outcome StoredArchive::Extract(std::size_t index, MemberOutput& out) {
  const StoredMemberInfo& place = places_[index];
  // Such a member is still listed, and CopyRaw can still carry it over, since that copies bytes
  // without unpacking them.
  if (!place.stored) return {Failure::kSkippedMembers, "packed with a method not supported"};
  ArchiveFile file;
  if (!file.Open(path_)) return {Failure::kDamaged, "cannot read the archive"};
  StoredData data(file.source(), place.dataStart, place.packedSize, place.crc32);
  std::vector<uint8_t> block(std::min<std::size_t>(kBlock, place.packedSize));
  // Read gives 0 at the end of the data and also on a failure, so Whole has to tell the two apart
  // afterwards. An empty member gets 0 at once and passes if its header's CRC is 0.
  while (std::size_t got = data.Read(block))
    if (!out.Write(std::span(block).first(got))) return {Failure::kCannotWrite, "cannot write"};
  // The bytes have already gone to out by now, so the outcome is the caller's only sign that they
  // are bad.
  if (!data.Whole()) return {Failure::kBadCheck, "CRC error: the member is damaged"};
  return {};
}

Outcome StoredArchive::CopyRaw(std::size_t index, OutputFile& out) {
  const StoredMemberInfo& place = places_[index];
  return CopyArchiveBytes(file_.source(), place.start, place.end, out, members_[index].name);
}

std::unique_ptr<ArchiveReader> StoredEngine::Open(const dos::DosPath& archive, Outcome& outcome) {
  auto reader = std::make_unique<StoredArchive>();
  if (!reader->Load(format_, archive, outcome)) return nullptr;
  return reader;
}

namespace {

// Writes one archive. It holds references to the format, items and progress, which must outlive
// it; old may be null when no item is kept.
class StoredWriter {
 public:
  StoredWriter(const StoredFormat& format, const std::vector<PackItem>& items, StoredArchive* old,
               PackProgress& progress)
      : format_(format), items_(items), old_(old), progress_(progress) {}

  Outcome Write(const dos::DosPath& path, DiskRoom& room) {
    if (!out_.Create(path, &room)) return WriteFailed(out_);
    if (!out_.Write(format_.Prologue())) return WriteFailed(out_);
    for (std::size_t index : format_.WriteOrder(items_)) {
      Outcome put = Put(index);
      // A failure here ends the whole archive. An item that is merely left out, for its name or
      // because it cannot be opened, comes back as ok and the loop goes on.
      if (!put.ok()) {
        out_.Abandon();
        return put;
      }
    }
    if (!out_.Write(format_.Epilogue()) || !out_.Finish(true)) return WriteFailed(out_);
    return {};
  }

 private:
  Outcome Put(std::size_t index) {
    const PackItem& item = items_[index];
    // Tested before the directory case, so a kept directory is also copied as it stands rather
    // than built anew.
    if (item.kept) {
      if (!old_) return {Failure::kDamaged, "no old archive to keep members from"};
      Outcome copied = old_->CopyRaw(*item.kept, out_);
      if (copied.ok()) progress_.Stored(index, "");
      return copied;
    }
    if (item.member.directory) {
      std::vector<uint8_t> header = format_.Header(item.member, 0);
      if (header.empty()) return Unfit(index);
      if (!out_.Write(header)) return WriteFailed(out_);
      progress_.Stored(index, "");
      return {};
    }
    return PutFile(index);
  }

  Outcome Unfit(std::size_t index) {
    progress_.Skipped(index, "the name is too long for " + std::string(format_.Kind()));
    return {};
  }

  // The header goes first with the size found; once the data is in, it is
  // written again with the CRC (and the size, should the file have shrunk).
  Outcome PutFile(std::size_t index) {
    const PackItem& item = items_[index];
    InputFile input;
    if (!input.Open(dos::DosPath(item.source))) {
      progress_.Unreadable(index, input.error());
      return {};
    }
    Member member = item.member;
    // The size comes from the file as opened, which may differ from the one found when the files
    // were searched for.
    member.size = input.size();
    std::vector<uint8_t> header = format_.Header(member, 0);
    if (header.empty()) return Unfit(index);
    // Tested before the header goes out, so a member that does not fit adds no bytes. With 1.5 GiB
    // written, a file of 1 GiB is refused and the packing ends.
    if (out_.Position() + header.size() + member.size > kArchiveLimit)
      return {Failure::kCannotWrite, "the archive would grow beyond 2 GiB"};
    uint64_t start = out_.Position();
    if (!out_.Write(header)) return WriteFailed(out_);
    uint32_t crc = 0, total = 0;
    std::vector<uint8_t> block(std::min<std::size_t>(kBlock, member.size));
    while (total < member.size) {
      uint32_t got = 0;
      // Never asks for more than the size in the header, so a file that grows meanwhile is cut at
      // that size. A file of 1.5 MiB takes a read of 1 MiB and one of 0.5 MiB.
      if (!input.Read(
              std::span(block).first(std::min<std::size_t>(block.size(), member.size - total)),
              got))
        return {Failure::kCannotWrite, "Cannot read " + item.source + " (DOS error " +
                                           std::to_string(input.error()) + ")"};
      // The file ended before the size found at opening; what was read so far becomes the member.
      if (got == 0) break;
      std::span<const uint8_t> data = std::span(block).first(got);
      crc = Crc32(crc, data);
      if (!out_.Write(data)) return WriteFailed(out_);
      total += got;
    }
    member.size = total;
    // This fits over the first header exactly, because a header's length does not depend on the
    // size or CRC. A format whose header changed length here would overwrite data or leave a gap.
    if (!out_.WriteAt(static_cast<uint32_t>(start), format_.Header(member, crc)))
      return WriteFailed(out_);
    progress_.Stored(index, "stored");
    return {};
  }

  const StoredFormat& format_;
  const std::vector<PackItem>& items_;
  StoredArchive* old_;
  PackProgress& progress_;
  OutputFile out_;
};

}  // namespace

Outcome StoredEngine::Write(const dos::DosPath& path, DiskRoom& room,
                            const std::vector<PackItem>& items, ArchiveReader* old,
                            const PackSettings&, PackProgress& progress) {
  // The cast gives null for a null reader or one of another class, and Put then refuses any kept
  // item.
  return StoredWriter(format_, items, dynamic_cast<StoredArchive*>(old), progress)
      .Write(path, room);
}

}  // namespace qel::archivers
