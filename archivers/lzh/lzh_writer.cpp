/*
 * Writes an LZH archive: new members as a level-2 header and its data, kept ones as raw copies
 * from the old archive, then a closing zero byte. WholeMembers is given Crc and FreezeWhole for
 * the files held in memory and hands its results to Put, which writes them or passes them on to
 * PutKept or PutLarge. PutLarge freezes straight into the output and then goes back to rewrite the
 * header. The steps share out_ and outcome_, where a failure is left for Failed to report.
 */
#include <algorithm>
#include <cstring>

#include "archivers/lzh/crc16.h"
#include "archivers/lzh/lh5_encoder.h"
#include "archivers/lzh/lzh_engine.h"
#include "archivers/lzh/lzh_header.h"
#include "archivers/stored_data.h"
#include "archivers/whole_members.h"
#include "platform/path_text.h"

namespace qel::archivers::lzh {

namespace {

constexpr std::size_t kBlock = 1 << 20;
// ByteSource, which reads the archives back, reaches offsets below 2 GiB.
constexpr uint64_t kArchiveLimit = INT32_MAX;
constexpr uint16_t kUnixFile = 0100000;
constexpr uint16_t kUnixDirectory = 0040000;
constexpr uint16_t kUnixLink = 0120000;

uint32_t UnixTimeOf(dos::DosDateTime time) {
  // The header field is unsigned and 32 bits wide, so a time outside it is held at the nearest end
  // instead of wrapping round.
  return static_cast<uint32_t>(std::clamp<int64_t>(dos::UnixTimeFromDos(time), 0, UINT32_MAX));
}

// The header of a new member, all but its method, sizes and CRC.
Level2Member HeaderOf(const Member& member) {
  Level2Member h;
  h.unixTime = UnixTimeOf(member.time);
  if (member.directory) {
    h.method = kDirectoryMethod;
    h.directory = member.name;
    h.attr = member.attr.With(dos::DosAttr::kDirectory);
  } else if (member.link) {
    // As LHa for UNIX stores a link: no data, and "PATH\\NAME|TARGET"
    // split at its last separator into the directory and the name.
    std::string whole = member.name + "|" + *member.link;
    // The search covers the target too, so the split can fall inside it: "BIN\SH" leading to
    // "..\X\DASH" gives the directory "BIN\SH|..\X" and the name "DASH". Without any separator the
    // whole text is the name.
    std::size_t last = whole.rfind('\\');
    h.method = kDirectoryMethod;
    h.name = last == std::string::npos ? whole : whole.substr(last + 1);
    h.directory = last == std::string::npos ? "" : whole.substr(0, last);
    h.attr = member.attr.Without(dos::DosAttr::kDirectory);
  } else {
    h.name = dos::BaseName(member.name);
    h.directory = dos::DirectoryOf(member.name);
    h.attr = member.attr.Without(dos::DosAttr::kDirectory);
  }
  // A link is tested before a directory, as in the branches above. Permissions 0644 of a plain
  // file become 0100644; a member without permissions gets no Unix mode header at all.
  uint16_t type = member.link ? kUnixLink : member.directory ? kUnixDirectory : kUnixFile;
  if (member.permissions) h.unixMode = static_cast<uint16_t>(type | *member.permissions);
  return h;
}

std::string Detail(const Level2Member& h) {
  if (h.method != kLh5Method || h.size == 0) return "stored";
  // The packed share is rounded down, so the saving is rounded up: 2 bytes out of 3 give 100 - 66,
  // shown as 34%. The product is taken in 64 bits because a size times 100 can exceed 32.
  uint64_t saved = 100 - uint64_t{h.packedSize} * 100 / h.size;
  return "frozen " + std::to_string(saved) + "%";
}

// One encoder per thread: its tables are large, and members are many.
Lh5Encoder& EncoderFor(int level) {
  // Both encoders are built on a thread's first call and live as long as the thread. The reference
  // must stay on that thread and serve one Encode at a time, since the tables are reused.
  thread_local Lh5Encoder normal(Lh5Effort::kNormal);
  thread_local Lh5Encoder maximum(Lh5Effort::kMaximum);
  return level >= kMaximum ? maximum : normal;
}

// Freezes data whole; false when the result would not be smaller.
bool FreezeWhole(std::span<const uint8_t> in, int level, std::vector<uint8_t>& out) {
  std::size_t at = 0;
  out.clear();
  EncodeResult result = EncoderFor(level).Encode(
      [&](std::span<uint8_t> buffer) -> int64_t {
        std::size_t n = std::min(buffer.size(), in.size() - at);
        std::memcpy(buffer.data(), in.data() + at, n);
        at += n;
        return static_cast<int64_t>(n);
      },
      [&](std::span<const uint8_t> bytes) {
        // Stops the encoder as soon as the result would reach the input's size: for 1000 bytes in,
        // at most 999 are kept. Empty input can never come out smaller, so it is always left to be
        // stored.
        if (out.size() + bytes.size() >= in.size()) return false;
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
      });
  return result.outcome == EncodeOutcome::kDone && out.size() < in.size();
}

// Widened to 32 bits for WholeMembers; Put narrows it again without loss, as only 16 bits are ever
// set.
uint32_t Crc(std::span<const uint8_t> data) { return Crc16(0, data); }

class LzhWriter {
 public:
  LzhWriter(const std::vector<PackItem>& items, LzhArchive* old, const PackSettings& settings,
            PackProgress& progress, uint32_t wholeLimit)
      : items_(items),
        old_(old),
        settings_(settings),
        progress_(progress),
        wholeLimit_(wholeLimit) {}

  Outcome Write(const dos::DosPath& path, DiskRoom& room) {
    if (!out_.Create(path, &room)) return {out_.failure(), "Cannot create " + path.str()};
    WholeMembers whole(items_, settings_, wholeLimit_, {Crc, FreezeWhole});
    if (!whole.Run(progress_, [this](WholeMember member) { return Put(std::move(member)); }))
      return Failed();
    static constexpr uint8_t kEnd[] = {0};
    if (!out_.Write(kEnd) || !out_.Finish(true)) return Failed();
    return {};
  }

 private:
  Outcome Failed() {
    // A failure noted by Fail goes first; when there is none, the fault lies with out_. The reason
    // is taken before Abandon gives the file up.
    Outcome failed = outcome_.ok() ? WriteFailed(out_) : outcome_;
    out_.Abandon();
    return failed;
  }

  bool Fail(Outcome outcome) {
    outcome_ = std::move(outcome);
    return false;
  }

  // A directory, or a file read whole: its header and its data.
  bool Put(WholeMember member) {
    std::size_t index = member.item;
    if (member.kind == WholeMember::kKept) return PutKept(index);
    if (member.kind == WholeMember::kLarge) return PutLarge(index);
    Level2Member h = HeaderOf(items_[index].member);
    if (member.kind == WholeMember::kFile) {
      h.method = member.compressed ? kLh5Method : kStoredMethod;
      h.size = member.size;
      h.packedSize = static_cast<uint32_t>(member.data.size());
      h.crc16 = static_cast<uint16_t>(member.crc);
    }
    std::vector<uint8_t> header = Level2Header(h);
    if (header.empty()) return Unfit(index);
    if (!Room(header.size() + member.data.size())) return false;
    if (!out_.Write(header) || !out_.Write(member.data)) return false;
    progress_.Stored(index, member.kind == WholeMember::kFile   ? Detail(h)
                            : member.kind == WholeMember::kLink ? "link"
                                                                : "");
    return true;
  }

  // Answers true because a name that does not fit costs only this member, not the archive. Callers
  // must come here before they write anything of the member.
  bool Unfit(std::size_t index) {
    progress_.Skipped(index, "the name is too long for an LZH header");
    return true;
  }

  bool Room(uint64_t more) {
    if (out_.Position() + more <= kArchiveLimit) return true;
    return Fail({Failure::kCannotWrite, "the archive would grow beyond 2 GiB"});
  }

  bool PutKept(std::size_t index) {
    // The old archive is also null here when the reader given to LzhEngine::Write was not an
    // LzhArchive.
    if (!old_) return Fail({Failure::kDamaged, "no old archive to keep members from"});
    Outcome copied = old_->CopyRaw(*items_[index].kept, out_);
    if (!copied.ok()) return Fail(copied);
    progress_.Stored(index, "");
    return true;
  }

  // A file too large to hold: frozen block by block into the archive, its
  // header written again once the sizes are known. When the frozen data
  // would not be smaller, the file is read again and stored over it.
  bool PutLarge(std::size_t index) {
    const PackItem& item = items_[index];
    InputFile input;
    if (!input.Open(dos::DosPath(item.source))) {
      progress_.Unreadable(index, input.error());
      return true;
    }
    Level2Member h = HeaderOf(item.member);
    h.method = settings_.level > kStoreOnly ? kLh5Method : kStoredMethod;
    h.size = input.size();
    std::vector<uint8_t> header = Level2Header(h);
    if (header.empty()) return Unfit(index);
    // The unpacked size is the worst case: freezing stops before it reaches h.size, and storing
    // takes no more than that. One check therefore covers both ways.
    if (!Room(header.size() + h.size)) return false;
    uint64_t start = out_.Position();
    if (!out_.Write(header)) return false;
    uint64_t dataStart = out_.Position();
    bool frozen = h.method == kLh5Method && FreezeStream(input, item.source, h);
    // FreezeStream answers false for a real failure as well as for data that did not shrink. Only
    // the second may go on to StoreStream, so both places that can hold a failure are looked at
    // first.
    if (!outcome_.ok() || out_.failure() != Failure::kNone) return false;
    if (!frozen && !StoreStream(input, item.source, h, dataStart)) return false;
    h.packedSize = static_cast<uint32_t>(out_.Position() - dataStart);
    // Until now the header in the file has no packed size or CRC, and perhaps the wrong method.
    // The new one covers it exactly, because its length depends on none of these; otherwise it
    // would run into the data or leave a gap.
    if (!out_.WriteAt(static_cast<uint32_t>(start), Level2Header(h))) return false;
    progress_.Stored(index, Detail(h));
    return true;
  }

  bool ReadFailed(const std::string& source, const InputFile& input) {
    return Fail({Failure::kCannotWrite,
                 "Cannot read " + source + " (DOS error " + std::to_string(input.error()) + ")"});
  }

  // True when the frozen data came out smaller than the file.
  bool FreezeStream(InputFile& input, const std::string& source, Level2Member& h) {
    uint32_t total = 0;
    uint16_t crc = 0;
    uint64_t written = 0;
    bool readError = false;
    auto read = [&](std::span<uint8_t> buffer) -> int64_t {
      uint32_t got = 0;
      // The read is capped at what is left of the size taken at opening, so a file that grows
      // meanwhile cannot push total past the room already checked.
      if (!input.Read(buffer.first(std::min<std::size_t>(buffer.size(), h.size - total)), got)) {
        readError = true;
        return -1;
      }
      crc = Crc16(crc, buffer.first(got));
      total += got;
      return got;
    };
    auto write = [&](std::span<const uint8_t> bytes) {
      // h.size still holds the size at opening here; it must not change before Encode returns, as
      // both callbacks measure against it.
      if (written + bytes.size() >= h.size) return false;
      written += bytes.size();
      return out_.Write(bytes);
    };
    EncodeResult result = EncoderFor(settings_.level).Encode(read, write);
    // The encoder only reports that a read failed; the flag lets the DOS error be recorded in
    // outcome_, which keeps PutLarge from trying to store the file.
    if (readError) return ReadFailed(source, input);
    if (result.outcome != EncodeOutcome::kDone) return false;
    h.size = total;
    h.crc16 = crc;
    return true;
  }

  // Stores the file from its start, over whatever was frozen of it.
  bool StoreStream(InputFile& input, const std::string& source, Level2Member& h,
                   uint64_t dataStart) {
    h.method = kStoredMethod;
    std::vector<uint8_t> block(std::min<std::size_t>(kBlock, std::max<uint32_t>(h.size, 1)));
    uint32_t total = 0;
    uint16_t crc = 0;
    while (total < h.size) {
      uint32_t got = 0;
      auto want = std::min<std::size_t>(block.size(), h.size - total);
      // Reads by offset, since a freezing attempt has already moved the input's own position.
      if (!input.ReadAt(total, std::span(block).first(want), got)) return ReadFailed(source, input);
      if (got == 0) break;
      std::span<const uint8_t> data = std::span(block).first(got);
      crc = Crc16(crc, data);
      if (!Overwrite(dataStart + total, data)) return false;
      total += got;
    }
    h.size = total;
    h.crc16 = crc;
    return true;
  }

  // Writes at an offset: over what is written already, then at the end.
  bool Overwrite(uint64_t at, std::span<const uint8_t> data) {
    uint64_t end = out_.Position();
    // With 5000 bytes in the archive, 3000 bytes for offset 4000 are split: 1000 replace what is
    // there and 2000 are appended. The offset must not lie beyond the end, which holds because
    // StoreStream moves on without gaps.
    std::size_t over =
        at < end ? static_cast<std::size_t>(std::min<uint64_t>(end - at, data.size())) : 0;
    if (over > 0 && !out_.WriteAt(static_cast<uint32_t>(at), data.first(over))) return false;
    return over == data.size() || out_.Write(data.subspan(over));
  }

  const std::vector<PackItem>& items_;
  LzhArchive* old_;
  const PackSettings& settings_;
  PackProgress& progress_;
  uint32_t wholeLimit_;
  OutputFile out_;
  // The failure noted by Fail; it stays ok when a write to out_ fails, as out_ keeps that reason
  // itself.
  Outcome outcome_;
};

}  // namespace

Outcome LzhEngine::Write(const dos::DosPath& path, DiskRoom& room,
                         const std::vector<PackItem>& items, ArchiveReader* old,
                         const PackSettings& settings, PackProgress& progress) {
  // The cast gives null both for no old archive and for a reader of another format; that matters
  // only once a member is to be kept.
  return LzhWriter(items, dynamic_cast<LzhArchive*>(old), settings, progress, wholeLimit_)
      .Write(path, room);
}

}  // namespace qel::archivers::lzh
