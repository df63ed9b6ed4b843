// The HYP engine of HYPER.EXE: stored members one after the other, the
// first of them one whose name the archive readers' signature test passes.
#pragma once

#include "archivers/stored_archive.h"

namespace qel::archivers::hyp {

class HypFormat final : public StoredFormat {
 public:
  std::string_view Kind() const override { return "HYP"; }
  std::unique_ptr<StoredWalker> Walker(ByteSource& source) const override;
  std::vector<uint8_t> Header(const Member& member, uint32_t crc32) const override;
  std::vector<std::size_t> WriteOrder(const std::vector<PackItem>& items) const override;
};

}  // namespace qel::archivers::hyp
