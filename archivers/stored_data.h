// The data of a stored member, read from its place in the archive and
// checked against the length and CRC-32 its header gives.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "archive/byte_source.h"
#include "archivers/engine.h"
#include "platform/dos_attr.h"
#include "platform/dos_time.h"

namespace qel::archivers {

// A member of an SQZ or HYP archive, as its header describes it.
struct StoredMemberInfo {
  std::string name;  // '\' separators; a directory has no trailing one
  bool directory = false;
  bool stored = true;  // false: packed with a method these archivers cannot undo
  uint32_t size = 0;
  uint32_t packedSize = 0;
  dos::DosDateTime time;
  dos::DosAttr attr;
  uint32_t crc32 = 0;
  int64_t start = 0;      // where its header begins in the archive
  int64_t dataStart = 0;  // and its data
  int64_t end = 0;        // the first byte after it
};

enum class MemberStep { kMember, kEnd, kDamaged };

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes);

// An archive open for reading, closed when this goes. Each thread that
// extracts opens its own, so that no file position is shared.
class ArchiveFile {
 public:
  ArchiveFile() = default;
  ~ArchiveFile() { source_.Close(); }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  bool Open(const dos::DosPath& path);
  ByteSource& source() { return source_; }

 private:
  ByteSource source_;
};

// Copies bytes start to end of an archive into another, block by block: a
// member carried over unchanged. `name` is the member's, for the message.
Outcome CopyArchiveBytes(ByteSource& from, int64_t start, int64_t end, OutputFile& to,
                         const std::string& name);

// What a failed write tells the user: a full disk, or another failure.
Outcome WriteFailed(const OutputFile& out);

class StoredData {
 public:
  StoredData() = default;
  StoredData(ByteSource& source, int64_t offset, uint32_t length, uint32_t crc32)
      : source_(&source), next_(offset), left_(length), crc32_(crc32) {}

  // The next bytes; 0 at the end of the data or when the archive ends or
  // fails first.
  std::size_t Read(std::span<uint8_t> buffer);
  // After Read gave 0: every byte was there and the CRC matches.
  bool Whole() const { return left_ == 0 && crc_ == crc32_; }

 private:
  ByteSource* source_ = nullptr;
  int64_t next_ = 0;
  uint32_t left_ = 0;
  uint32_t crc32_ = 0;
  uint32_t crc_ = 0;
};

}  // namespace qel::archivers
