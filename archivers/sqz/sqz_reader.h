// Walks an SQZ archive block by block: directory blocks and file blocks,
// each checked against its check byte, to the type-0 byte that ends it.
#pragma once

#include "archive/byte_source.h"
#include "archivers/stored_data.h"

namespace qel::archivers::sqz {

class SqzReader {
 public:
  // The source stays the caller's.
  explicit SqzReader(ByteSource& source) : source_(source) {}

  // Reads the archive header; false when the file is no SQZ archive.
  bool Start();
  // The next member. A block of another type, a check byte that does not
  // match, or a file that ends before the type-0 byte is damage.
  MemberStep Next(StoredMemberInfo& member);
  // The current file's data.
  StoredData Data() { return data_; }

 private:
  ByteSource& source_;
  int64_t next_ = 0;
  StoredData data_;
};

}  // namespace qel::archivers::sqz
