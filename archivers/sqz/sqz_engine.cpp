/*
 * Gives the shared stored-archive engine its SQZ side: a reader to walk an archive, and the bytes
 * written around the members' data.
 */
#include "archivers/sqz/sqz_engine.h"

#include "archivers/sqz/sqz_format.h"
#include "archivers/sqz/sqz_reader.h"

namespace qel::archivers::sqz {

// The walker keeps a reference, so `source` must outlive it.
std::unique_ptr<StoredWalker> SqzFormat::Walker(ByteSource& source) const {
  return std::make_unique<SqzReader>(source);
}

std::vector<uint8_t> SqzFormat::Prologue() const { return ArchiveHeader(); }

std::vector<uint8_t> SqzFormat::Epilogue() const { return {kEndBlock}; }

std::vector<uint8_t> SqzFormat::Header(const Member& member, uint32_t crc32) const {
  // A directory block has no CRC field to fill, so `crc32` goes unused.
  if (member.directory)
    return DirectoryBlock({.path = member.name, .time = member.time, .attr = member.attr});
  auto size = static_cast<uint32_t>(member.size);
  // Stored data keeps its length, so both sizes agree; the directory bit is masked out of a file's
  // attributes.
  return FileBlock({.name = member.name,
                    .method = kStored,
                    .packedSize = size,
                    .size = size,
                    .time = member.time,
                    .attr = member.attr.Without(dos::DosAttr::kDirectory),
                    .crc32 = crc32});
}

}  // namespace qel::archivers::sqz
