// Walks an SQZ archive block by block: directory blocks and file blocks,
// each checked against its check byte, to the type-0 byte that ends it.
#pragma once

#include "archive/byte_source.h"
#include "archivers/stored_archive.h"

namespace qel::archivers::sqz {

class SqzReader final : public StoredWalker {
 public:
  // The source stays the caller's.
  explicit SqzReader(ByteSource& source) : source_(source) {}

  // Reads the archive header; false when the file is no SQZ archive.
  bool Start() override;
  // The next member. A block of another type, a check byte that does not
  // match, or a file that ends before the type-0 byte is damage.
  MemberStep Next(StoredMemberInfo& member) override;

 private:
  ByteSource& source_;
  int64_t next_ = 0;
};

}  // namespace qel::archivers::sqz
