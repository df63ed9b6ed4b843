#include "archivers/sqz/sqz_reader.h"

#include <array>
#include <vector>

#include "archivers/sqz/sqz_format.h"

namespace qel::archivers::sqz {

bool SqzReader::Start() {
  std::array<uint8_t, kArchiveHeaderSize> header;
  if (!source_.Seek(0) || !source_.ReadExact(header) || !IsArchiveHeader(header)) return false;
  next_ = kArchiveHeaderSize;
  return true;
}

MemberStep SqzReader::Next(StoredMemberInfo& member) {
  data_ = StoredData();
  if (!source_.Seek(next_)) return MemberStep::kDamaged;
  int type = source_.ReadByte();
  if (type == kEndBlock) return MemberStep::kEnd;
  if (type < 0) return MemberStep::kDamaged;
  member = StoredMemberInfo{};
  std::vector<uint8_t> block(1, static_cast<uint8_t>(type));
  if (type == kDirectoryBlock) {
    block.resize(3);
    if (!source_.ReadExact(std::span(block).subspan(1))) return MemberStep::kDamaged;
    block.resize(DirectoryBlockLength(block));
    if (!source_.ReadExact(std::span(block).subspan(3))) return MemberStep::kDamaged;
    auto dir = ParseDirectoryBlock(block);
    if (!dir) return MemberStep::kDamaged;
    member.name = dir->path;
    member.directory = true;
    member.time = dir->time;
    member.attr = dir->attr.With(dos::DosAttr::kDirectory);
    next_ += static_cast<int64_t>(block.size());
    return MemberStep::kMember;
  }
  if (type < kFirstFileBlock) return MemberStep::kDamaged;
  block.resize(std::size_t(type) + 2);
  if (!source_.ReadExact(std::span(block).subspan(1))) return MemberStep::kDamaged;
  auto file = ParseFileBlock(block);
  if (!file) return MemberStep::kDamaged;
  member.name = file->name;
  member.stored = file->method == kStored;
  member.size = file->size;
  member.packedSize = file->packedSize;
  member.time = file->time;
  member.attr = file->attr.Without(dos::DosAttr::kDirectory | dos::DosAttr::kVolumeLabel);
  member.crc32 = file->crc32;
  if (member.stored && member.packedSize != member.size) return MemberStep::kDamaged;
  int64_t dataStart = next_ + static_cast<int64_t>(block.size());
  next_ = dataStart + member.packedSize;
  if (next_ >= source_.Size()) return MemberStep::kDamaged;  // no room for the end byte
  data_ = StoredData(source_, dataStart, member.packedSize, member.crc32);
  return MemberStep::kMember;
}

}  // namespace qel::archivers::sqz
