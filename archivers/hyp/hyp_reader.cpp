#include "archivers/hyp/hyp_reader.h"

#include <array>
#include <vector>

#include "archivers/hyp/hyp_format.h"

namespace qel::archivers::hyp {

MemberStep HypReader::Next(StoredMemberInfo& member) {
  data_ = StoredData();
  if (next_ == source_.Size()) return MemberStep::kEnd;
  std::array<uint8_t, kFixedSize> fixed;
  if (!source_.Seek(next_) || !source_.ReadExact(fixed)) return MemberStep::kDamaged;
  auto header = ParseFixedPart(fixed);
  if (!header) return MemberStep::kDamaged;
  std::vector<uint8_t> name(fixed[kFixedSize - 1]);
  if (name.empty() || !source_.ReadExact(name)) return MemberStep::kDamaged;
  member = StoredMemberInfo{};
  member.name.assign(name.begin(), name.end());
  member.directory = header->attr.Directory();
  member.stored = header->stored;
  member.size = header->size;
  member.packedSize = header->packedSize;
  member.time = header->time;
  member.attr = header->attr.Without(dos::DosAttr::kVolumeLabel);
  member.crc32 = header->crc32;
  int64_t dataStart = next_ + static_cast<int64_t>(kFixedSize + name.size());
  next_ = dataStart + member.packedSize;
  if (next_ > source_.Size()) return MemberStep::kDamaged;
  data_ = StoredData(source_, dataStart, member.packedSize, member.crc32);
  return MemberStep::kMember;
}

}  // namespace qel::archivers::hyp
