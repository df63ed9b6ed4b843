// Walks a HYP archive member by member to the end of the file.
#pragma once

#include "archive/byte_source.h"
#include "archivers/stored_data.h"

namespace qel::archivers::hyp {

class HypReader {
 public:
  // The source stays the caller's.
  explicit HypReader(ByteSource& source) : source_(source) {}

  // The next member; kEnd exactly at the end of the file. A header or data
  // cut short, or a wrong marker or signature, is damage.
  MemberStep Next(StoredMemberInfo& member);
  // The current member's data.
  StoredData Data() { return data_; }

 private:
  ByteSource& source_;
  int64_t next_ = 0;
  StoredData data_;
};

}  // namespace qel::archivers::hyp
