/*
 * Each call reads the fixed part at next_ and the name after it, works out where the data lies
 * without reading it, and moves next_ on only once the whole member fits in the source.
 */
#include "archivers/hyp/hyp_reader.h"

#include <array>
#include <vector>

#include "archivers/hyp/hyp_format.h"

namespace qel::archivers::hyp {

MemberStep HypReader::Next(StoredMemberInfo& member) {
  if (next_ == source_.Size()) return MemberStep::kEnd;
  std::array<uint8_t, kFixedSize> fixed;
  // Seeking every time lets the source be moved between calls, for instance to read a member's
  // data.
  if (!source_.Seek(next_)) return Damaged(false);
  if (!source_.ReadExact(fixed)) return Damaged(true);
  auto header = ParseFixedPart(fixed);
  if (!header) return Damaged(false);
  std::vector<uint8_t> name(kNameLength.Get(fixed));
  if (name.empty()) return Damaged(false);
  if (!source_.ReadExact(name)) return Damaged(true);
  member = StoredMemberInfo{};
  member.name.assign(name.begin(), name.end());
  member.directory = header->attr.Directory() && header->size == 0;
  member.stored = header->stored;
  member.size = header->size;
  member.packedSize = header->packedSize;
  member.time = header->time;
  member.attr = header->attr.Without(dos::DosAttr::kVolumeLabel);
  // A member with the directory attribute but a size above 0 counts as a file, so the attribute
  // must go.
  if (!member.directory) member.attr = member.attr.Without(dos::DosAttr::kDirectory);
  member.crc32 = header->crc32;
  member.start = next_;
  member.dataStart = next_ + static_cast<int64_t>(kFixedSize + name.size());
  member.end = member.dataStart + member.packedSize;
  if (member.end > source_.Size()) return Damaged(true);
  next_ = member.end;
  return MemberStep::kMember;
}

}  // namespace qel::archivers::hyp
