// Archives of stored members, SQZ and HYP: what their engines share. The
// reader keeps every member's place and extracts it by copying its data and
// checking its CRC-32; the writer copies each file in behind its header.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "archive/byte_source.h"
#include "archivers/engine.h"
#include "archivers/stored_data.h"

namespace qel::archivers {

// Walks the members of one archive.
class StoredWalker {
 public:
  virtual ~StoredWalker() = default;
  // False when the file is no archive of the kind.
  virtual bool Start() = 0;
  virtual MemberStep Next(StoredMemberInfo& member) = 0;
  // After kDamaged: the archive ends before the member does.
  bool cutShort() const { return cutShort_; }

 protected:
  MemberStep Damaged(bool cutShort) {
    cutShort_ = cutShort;
    return MemberStep::kDamaged;
  }

 private:
  bool cutShort_ = false;
};

// What a format gives the shared engine.
class StoredFormat {
 public:
  virtual ~StoredFormat() = default;
  virtual std::string_view Kind() const = 0;  // "SQZ"
  virtual std::unique_ptr<StoredWalker> Walker(ByteSource& source) const = 0;
  // The bytes before the first member and after the last.
  virtual std::vector<uint8_t> Prologue() const { return {}; }
  virtual std::vector<uint8_t> Epilogue() const { return {}; }
  // The header of a stored file or a directory; its length does not depend
  // on the size or CRC. Empty when the format cannot hold the name.
  virtual std::vector<uint8_t> Header(const Member& member, uint32_t crc32) const = 0;
  // The order to write the items in (by default as given).
  virtual std::vector<std::size_t> WriteOrder(const std::vector<PackItem>& items) const;
};

class StoredArchive final : public ArchiveReader {
 public:
  bool Load(const StoredFormat& format, const dos::DosPath& path, Outcome& outcome);

  const std::vector<Member>& Members() const override { return members_; }
  // Each call reads through a file of its own: members extract side by side.
  Outcome Extract(std::size_t index, MemberOutput& out) override;
  bool ExtractsConcurrently() const override { return true; }
  // A member as it stands in the archive, header and data, for a writer
  // that keeps it unchanged.
  Outcome CopyRaw(std::size_t index, OutputFile& out);

 private:
  dos::DosPath path_;
  ArchiveFile file_;  // for listing and for copying members over
  std::vector<Member> members_;
  std::vector<StoredMemberInfo> places_;
};

class StoredEngine final : public Engine {
 public:
  explicit StoredEngine(const StoredFormat& format) : format_(format) {}
  std::unique_ptr<ArchiveReader> Open(const dos::DosPath& archive, Outcome& outcome) override;
  Outcome Write(const dos::DosPath& path, DiskRoom& room, const std::vector<PackItem>& items,
                ArchiveReader* old, const PackSettings& settings, PackProgress& progress) override;

 private:
  const StoredFormat& format_;
};

}  // namespace qel::archivers
