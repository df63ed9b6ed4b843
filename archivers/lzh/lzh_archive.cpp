/*
 * Lists an LZH archive and gives out its members, decoded or as raw bytes. Load walks the headers
 * once through LzhReader and fills members_, refusals_ and places_ side by side, so that one index
 * serves all three; it must succeed before the rest is used. Extract opens the archive anew and
 * decodes from the place Load noted, while CopyRaw reads through file_, which Load left open.
 */
#include <algorithm>

#include "archivers/lzh/lzh_engine.h"
#include "archivers/lzh/lzh_header.h"
#include "archivers/lzh/mac_binary.h"
#include "archivers/stored_data.h"

namespace qel::archivers::lzh {

namespace {

constexpr std::size_t kBlock = 1 << 20;

Member MemberOf(const LzhMemberInfo& info) {
  Member member;
  member.name = info.name;
  member.directory = info.directory;
  // Sizes are capped, not cut to their low 32 bits: 5 GiB is listed as 4294967295, not as 1 GiB.
  member.size = static_cast<uint32_t>(std::min<uint64_t>(info.size, UINT32_MAX));
  member.packedSize = static_cast<uint32_t>(std::min<uint64_t>(info.packedSize, UINT32_MAX));
  member.time = info.time;
  member.attr = info.attr;
  if (info.permissions) TakeUnixMode(member, *info.permissions);
  member.link = info.link;
  return member;
}

std::string RefusalOf(const LzhMemberInfo& info, bool decodable) {
  // Only a plain file needs a decoder; directories and links pass whatever their method.
  if (!info.directory && !info.link && !decodable)
    return "method " + info.method + " is not supported";
  return {};
}

}  // namespace

bool LzhArchive::Load(const dos::DosPath& path, Outcome& outcome) {
  path_ = path;
  if (!file_.Open(path)) {
    outcome = {Failure::kArchiveMissing, "Cannot open " + path.str()};
    return false;
  }
  ByteSource& source = file_.source();
  LzhReader reader(source);
  LzhMemberInfo info;
  for (;;) {
    LzhStep step = reader.Next(info);
    if (step == LzhStep::kEnd) break;
    // A sound header may still announce data past the end of the file: an end of 1200 in 1000
    // bytes is cut short. After kDamaged, info does not describe the failed header, so the reader
    // is asked.
    bool cutShort = step == LzhStep::kDamaged ? reader.cutShort() : info.end > source.Size();
    if (step == LzhStep::kDamaged || cutShort) {
      outcome = cutShort ? Outcome{Failure::kCutShort, path.str() + ": the archive is cut short"}
                         : Outcome{Failure::kDamaged, path.str() +
                                                          ": not an LZH archive, or "
                                                          "a damaged one"};
      return false;
    }
    // Some writers keep the top directory itself, "./", as a member.
    if (info.directory && info.name.empty()) continue;
    members_.push_back(MemberOf(info));
    // CanDecode speaks of the reader's current member, so it is asked before Next moves on.
    refusals_.push_back(RefusalOf(info, reader.CanDecode()));
    places_.push_back(info);
  }
  return true;
}

std::string_view LzhArchive::ExtractVerb(std::size_t index) const {
  return places_[index].method == kStoredMethod ? "Extracting" : "Melting";
}

Outcome LzhArchive::Extract(std::size_t index, MemberOutput& out) {
  if (!refusals_[index].empty()) return {Failure::kSkippedMembers, refusals_[index]};
  ArchiveFile file;
  if (!file.Open(path_) || !file.source().Seek(places_[index].start))
    return {Failure::kDamaged, "cannot read the archive"};
  LzhReader reader(file.source());
  LzhMemberInfo info;
  if (reader.Next(info) != LzhStep::kMember) return {Failure::kDamaged, "the header is damaged"};
  MacBinaryOutput mac(out, info.size);
  MemberOutput& to = info.macBinary ? mac : out;
  std::vector<uint8_t> block(kBlock);
  // ReadData gives 0 both at the end and when decoding breaks off; DataWhole below tells them
  // apart. Even an empty member needs the one call, which makes the decoder DataWhole looks for.
  while (std::size_t got = reader.ReadData(block))
    if (!to.Write(std::span(block).first(got))) return {Failure::kCannotWrite, "cannot write"};
  if (!reader.DataWhole()) return {Failure::kBadCheck, "CRC error: the member is damaged"};
  if (info.macBinary && !mac.Finish()) return {Failure::kCannotWrite, "cannot write"};
  return {};
}

Outcome LzhArchive::CopyRaw(std::size_t index, OutputFile& out) {
  const LzhMemberInfo& place = places_[index];
  return CopyArchiveBytes(file_.source(), place.start, place.end, out, members_[index].name);
}

std::unique_ptr<ArchiveReader> LzhEngine::Open(const dos::DosPath& archive, Outcome& outcome) {
  auto reader = std::make_unique<LzhArchive>();
  if (!reader->Load(archive, outcome)) return nullptr;
  return reader;
}

}  // namespace qel::archivers::lzh
