/*
 * Steps through an archive by its headers alone, passing over the members' data. Start must
 * succeed before Next is called, since it moves next_ past the archive header. Each Next reads one
 * block at next_, parses it, fills in the member and moves next_ to the end of that member's data.
 */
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
  if (!source_.Seek(next_)) return Damaged(false);
  int type = source_.ReadByte();
  if (type == kEndBlock) return MemberStep::kEnd;
  // No byte at the end of the file means a cut archive; no byte before it is a failed read,
  // reported as plain damage.
  if (type < 0) return Damaged(next_ >= source_.Size());
  // The caller may pass the same object each time, and a directory sets fewer fields than a file.
  member = StoredMemberInfo{};
  member.start = next_;
  std::vector<uint8_t> block(1, static_cast<uint8_t>(type));
  auto readRest = [&](std::size_t length) {
    std::size_t had = block.size();
    block.resize(length);
    return source_.ReadExact(std::span(block).subspan(had));
  };
  if (type == kDirectoryBlock) {
    if (!readRest(3) || !readRest(DirectoryBlockLength(block))) return Damaged(true);
    auto dir = ParseDirectoryBlock(block);
    if (!dir) return Damaged(false);
    member.name = dir->path;
    member.directory = true;
    member.time = dir->time;
    member.attr = dir->attr.With(dos::DosAttr::kDirectory);
  } else {
    if (type < kFirstFileBlock) return Damaged(false);
    // The length counts the type byte already read: type 255 makes a block of 257 bytes, with 256
    // still to come.
    if (!readRest(std::size_t(type) + 2)) return Damaged(true);
    auto file = ParseFileBlock(block);
    if (!file) return Damaged(false);
    member.name = file->name;
    member.stored = file->method == kStored;
    member.size = file->size;
    member.packedSize = file->packedSize;
    member.time = file->time;
    member.attr = file->attr.Without(dos::DosAttr::kDirectory | dos::DosAttr::kVolumeLabel);
    member.crc32 = file->crc32;
    if (member.stored && member.packedSize != member.size) return Damaged(false);
  }
  member.dataStart = next_ + static_cast<int64_t>(block.size());
  // A directory has packedSize 0 and ends with its block. A file block of 40 bytes at offset 8
  // with 100 bytes of data has its data at 48 and its end at 148.
  member.end = member.dataStart + member.packedSize;
  // The type-0 byte must still follow.
  if (member.end >= source_.Size()) return Damaged(true);
  next_ = member.end;
  return MemberStep::kMember;
}

}  // namespace qel::archivers::sqz
