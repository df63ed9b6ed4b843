// The ZIP engine of PKZIP and PKUNZIP: a container of our own over the
// deflate of libdeflate and zlib, members compressed and extracted side by
// side on several threads.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "archivers/engine.h"
#include "archivers/zip/zip_format.h"

namespace qel::archivers::zip {

class ZipReader final : public ArchiveReader {
 public:
  // Reads the central directory; false with the failure in `outcome`.
  bool Load(const dos::DosPath& path, Outcome& outcome);

  const std::vector<Member>& Members() const override { return members_; }
  Outcome Extract(std::size_t index, MemberOutput& out) override;
  bool ExtractsConcurrently() const override { return true; }
  std::string_view ExtractVerb(std::size_t index) const override;

  // What the writer needs to carry a member over unchanged: its record and
  // its packed bytes, handed on in blocks.
  const CentralRecord& Record(std::size_t index) const { return records_[index]; }
  Outcome CopyPacked(std::size_t index, const std::function<bool(std::span<const uint8_t>)>& sink);

 private:
  // Where the end records say the central directory is.
  struct Directory {
    uint64_t entries = 0, size = 0, offset = 0;
    uint64_t endsAt = 0;  // where the record that follows it begins
  };
  bool ReadZip64End(uint64_t endAt, Directory& found, Outcome& outcome);
  bool FindDirectory(const Directory& found, Outcome& outcome);
  bool ParseDirectory(std::span<const uint8_t> directory, uint64_t entries, uint64_t end,
                      Outcome& outcome);
  // Where a member's packed bytes begin, with them read along when asked.
  Outcome Locate(std::size_t index, uint64_t& start, std::vector<uint8_t>* packed);
  Outcome LocateAt(std::size_t index, uint64_t offset, uint64_t& start,
                   std::vector<uint8_t>* packed);
  Outcome ReadBlock(uint64_t offset, std::span<uint8_t> into);
  Outcome ExtractWhole(std::size_t index, MemberOutput& out, uint32_t& crc);
  Outcome ExtractStreamed(std::size_t index, MemberOutput& out, uint32_t& crc);
  Outcome ExtractDecoded(std::size_t index, MemberOutput& out, uint32_t& crc);
  void ReadLinkTarget(std::size_t index);

  InputFile file_;
  uint64_t base_ = 0;  // bytes before the first header, which the places leave out
  std::vector<Member> members_;
  std::vector<CentralRecord> records_;
  std::vector<std::string> refusals_;  // per member, why it cannot be extracted
};

class ZipEngine final : public Engine {
 public:
  std::unique_ptr<ArchiveReader> Open(const dos::DosPath& archive, Outcome& outcome) override;
  Outcome Write(const dos::DosPath& path, DiskRoom& room, const std::vector<PackItem>& items,
                ArchiveReader* old, const PackSettings& settings, PackProgress& progress) override;
  bool StoresLinks() const override { return true; }
};

}  // namespace qel::archivers::zip
