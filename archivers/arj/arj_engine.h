// The ARJ engine of ARJ.EXE. The headers are ours to read and write; the
// compressing and decompressing is done by Debian's arj, always on files
// and archives whose members carry plain numbered names ("00000001") in a
// scratch folder. So arj never sees a name from the user or from an archive:
// a name beginning with "." (on which arj hangs), a name with wildcard
// characters, or an unsafe name from a hostile archive cannot reach it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "archivers/arj/arj_format.h"
#include "archivers/engine.h"

namespace qel::archivers::arj {

class Unpacking;

class ArjReader final : public ArchiveReader {
 public:
  ArjReader();
  ~ArjReader() override;

  bool Load(const dos::DosPath& path, Outcome& outcome);

  const std::vector<Member>& Members() const override { return members_; }
  // The first call starts arj on the members; each call waits for its own.
  Outcome Extract(std::size_t index, MemberOutput& out) override;
  bool ExtractsConcurrently() const override { return true; }

  // Carries a member over unchanged: its header and its packed bytes.
  Outcome CopyMember(std::size_t index, OutputFile& out);
  const Header& MainHeader() const { return main_; }

 private:
  InputFile file_;
  Header main_;
  std::vector<Header> headers_;
  std::vector<Member> members_;
  std::mutex lock_;
  std::unique_ptr<Unpacking> unpacking_;
};

class ArjEngine final : public Engine {
 public:
  std::unique_ptr<ArchiveReader> Open(const dos::DosPath& archive, Outcome& outcome) override;
  Outcome Write(const dos::DosPath& path, DiskRoom& room, const std::vector<PackItem>& items,
                ArchiveReader* old, const PackSettings& settings, PackProgress& progress) override;
};

// The packed bytes of a member, from one archive file into another.
Outcome CopyBytes(InputFile& from, uint32_t offset, uint32_t count, OutputFile& out);

// Members split into runs of consecutive indexes of about equal work (their
// bytes, and a share for each file), at most `runs` of them, each worth a
// process of its own.
std::vector<std::vector<std::size_t>> SplitWork(const std::vector<std::size_t>& members,
                                                const std::vector<uint64_t>& sizes, int runs);

// The plain name arj knows a member by.
std::string NumberedName(std::size_t index);

}  // namespace qel::archivers::arj
