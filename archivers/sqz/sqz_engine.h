// The SQZ engine of SQZ.EXE: stored members behind the SQZ archive header,
// directory blocks for directories, and the type-0 byte at the end.
#pragma once

#include "archivers/stored_archive.h"

namespace qel::archivers::sqz {

class SqzFormat final : public StoredFormat {
 public:
  std::string_view Kind() const override { return "SQZ"; }
  std::unique_ptr<StoredWalker> Walker(ByteSource& source) const override;
  std::vector<uint8_t> Prologue() const override;
  std::vector<uint8_t> Epilogue() const override;
  std::vector<uint8_t> Header(const Member& member, uint32_t crc32) const override;
};

}  // namespace qel::archivers::sqz
