// Walks a HYP archive member by member to the end of the file.
#pragma once

#include "archive/byte_source.h"
#include "archivers/stored_archive.h"

namespace qel::archivers::hyp {

class HypReader final : public StoredWalker {
 public:
  // The source stays the caller's.
  explicit HypReader(ByteSource& source) : source_(source) {}

  // A HYP archive has no header of its own.
  bool Start() override { return true; }
  // The next member; kEnd exactly at the end of the file. A header or data
  // cut short, or a wrong marker or signature, is damage.
  MemberStep Next(StoredMemberInfo& member) override;

 private:
  ByteSource& source_;
  int64_t next_ = 0;
};

}  // namespace qel::archivers::hyp
