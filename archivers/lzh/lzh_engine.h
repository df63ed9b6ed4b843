// The LZH engine of LHA.EXE: archives read through liblhasa (every header
// level and -lh?- method it knows), written as level-2 members of -lh5-
// data from our own encoder, -lh0- for data that does not shrink.
#pragma once

#include <string>
#include <vector>

#include "archive/byte_source.h"
#include "archivers/engine.h"
#include "archivers/lzh/lzh_reader.h"
#include "archivers/stored_data.h"

namespace qel::archivers::lzh {

class LzhArchive final : public ArchiveReader {
 public:
  bool Load(const dos::DosPath& path, Outcome& outcome);

  const std::vector<Member>& Members() const override { return members_; }
  // Each call reads through a file of its own: members extract side by side.
  Outcome Extract(std::size_t index, MemberOutput& out) override;
  bool ExtractsConcurrently() const override { return true; }
  std::string_view ExtractVerb(std::size_t index) const override;
  // A member as it stands in the archive, header and packed data, for a
  // writer that keeps it unchanged.
  Outcome CopyRaw(std::size_t index, OutputFile& out);

 private:
  dos::DosPath path_;
  ArchiveFile file_;  // for listing and for copying members over
  std::vector<Member> members_;
  std::vector<LzhMemberInfo> places_;
  std::vector<std::string> refusals_;  // per member, why it cannot be extracted
};

// Files up to this size are read and frozen in memory whole, on the
// workers; larger ones are frozen block by block into the archive.
inline constexpr uint32_t kWholeLimit = 64u << 20;

class LzhEngine final : public Engine {
 public:
  // Tests lower the limit to reach the block-by-block path with small files.
  void SetWholeLimit(uint32_t bytes) { wholeLimit_ = bytes; }

  std::unique_ptr<ArchiveReader> Open(const dos::DosPath& archive, Outcome& outcome) override;
  Outcome Write(const dos::DosPath& path, DiskRoom& room, const std::vector<PackItem>& items,
                ArchiveReader* old, const PackSettings& settings, PackProgress& progress) override;
  bool StoresLinks() const override { return true; }

 private:
  uint32_t wholeLimit_ = kWholeLimit;
};

}  // namespace qel::archivers::lzh
