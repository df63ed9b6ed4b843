// Listing reads through a buffer: about one read per header, never one per
// byte, even where names and comments are read byte by byte.
#include <gtest/gtest.h>

#include "platform/dos_files.h"
#include "tests/archive/listing.h"
#include "tests/archive/samples.h"

namespace qeltest {
namespace {

// Counts the reads and seeks that reach the file system underneath.
class CountingFiles final : public dos::FileSystem {
 public:
  explicit CountingFiles(dos::FileSystem& inner) : inner_(inner) {}
  int reads = 0;
  int seeks = 0;

  dos::DosResult<dos::FileHandle> Open(const dos::DosPath& p, uint8_t m) override {
    return inner_.Open(p, m);
  }
  dos::DosResult<dos::FileHandle> Create(const dos::DosPath& p, dos::DosAttr a) override {
    return inner_.Create(p, a);
  }
  dos::DosResult<uint32_t> Read(dos::FileHandle h, std::span<uint8_t> b) override {
    ++reads;
    return inner_.Read(h, b);
  }
  dos::DosResult<uint32_t> Write(dos::FileHandle h, std::span<const uint8_t> d) override {
    return inner_.Write(h, d);
  }
  dos::DosResult<uint32_t> Seek(dos::FileHandle h, int32_t o, dos::SeekOrigin s) override {
    ++seeks;
    return inner_.Seek(h, o, s);
  }
  dos::DosStatus Close(dos::FileHandle h) override { return inner_.Close(h); }
  dos::DosStatus Commit(dos::FileHandle h) override { return inner_.Commit(h); }
  dos::DosResult<dos::DosDateTime> GetFileTime(dos::FileHandle h) override {
    return inner_.GetFileTime(h);
  }
  dos::DosStatus SetFileTime(dos::FileHandle h, dos::DosDateTime t) override {
    return inner_.SetFileTime(h, t);
  }
  dos::DosStatus Delete(const dos::DosPath& p) override { return inner_.Delete(p); }
  dos::DosResult<dos::DosAttr> GetAttributes(const dos::DosPath& p) override {
    return inner_.GetAttributes(p);
  }
  dos::DosStatus SetAttributes(const dos::DosPath& p, dos::DosAttr a) override {
    return inner_.SetAttributes(p, a);
  }
  dos::DosStatus MakeDirectory(const dos::DosPath& p) override { return inner_.MakeDirectory(p); }
  dos::DosStatus RemoveDirectory(const dos::DosPath& p) override {
    return inner_.RemoveDirectory(p);
  }
  dos::DosStatus ChangeDirectory(const dos::DosPath& p) override {
    return inner_.ChangeDirectory(p);
  }
  dos::DosResult<std::string> CurrentDirectory(dos::DriveNumber d) override {
    return inner_.CurrentDirectory(d);
  }
  dos::DriveNumber CurrentDrive() override { return inner_.CurrentDrive(); }
  dos::DosStatus SetCurrentDrive(dos::DriveNumber d) override { return inner_.SetCurrentDrive(d); }
  bool DriveExists(dos::DriveNumber d) override { return inner_.DriveExists(d); }
  bool IsFloppy(dos::DriveNumber d) override { return inner_.IsFloppy(d); }
  dos::DosStatus FindFirst(const dos::DosPath& p, dos::DosAttr a, dos::FindState& s) override {
    return inner_.FindFirst(p, a, s);
  }
  dos::DosStatus FindNext(dos::FindState& s) override { return inner_.FindNext(s); }
  dos::DosResult<dos::DiskFree> GetDiskFree(dos::DriveNumber d) override {
    return inner_.GetDiskFree(d);
  }

 private:
  dos::FileSystem& inner_;
};

class SystemCallsTest : public ArchiveTest {
 protected:
  // Lists the bytes with the counter in place; returns the entries listed.
  std::size_t CountedList(const std::string& name, const std::string& bytes) {
    machine_.WriteFile(name, bytes);
    dos::SetFiles(&counter_);
    Listing l = ListArchive("C:\\" + name);
    dos::SetFiles(nullptr);
    return l.entries.size();
  }
  CountingFiles counter_{dos::Files()};
};

constexpr int kMembers = 400;
const std::string kData(5000, 'd');  // members further apart than one buffer

TEST_F(SystemCallsTest, ArjNamesAndCommentsAreReadFromTheBuffer) {
  std::vector<ArjFile> files;
  for (int i = 0; i < kMembers; ++i)
    files.push_back({.name = "DIR/FILE" + std::to_string(i) + ".TXT",
                     .data = kData,
                     .comment = "a comment read byte by byte"});
  std::size_t entries = CountedList("X.ARJ", Arj({.name = "X.ARJ", .fileType = 2}, files));
  EXPECT_EQ(entries, kMembers + 1u);
  EXPECT_LE(counter_.reads, kMembers + 20);
  EXPECT_GE(counter_.reads, kMembers);  // the counter does see the reads
}

TEST_F(SystemCallsTest, ZipAndZooNeedAboutOneReadPerHeader) {
  std::vector<ZipMember> members;
  std::vector<ZooEntry> zooEntries;
  for (int i = 0; i < kMembers; ++i) {
    members.push_back({.name = "F" + std::to_string(i), .data = kData});
    zooEntries.push_back({.name = "F" + std::to_string(i), .data = kData, .comment = "remark"});
  }
  EXPECT_EQ(CountedList("X.ZIP", Zip(members)), 2u * kMembers + 1);
  EXPECT_LE(counter_.reads, kMembers + 20);  // the central directory is one run
  counter_.reads = 0;
  EXPECT_EQ(CountedList("X.ZOO", Zoo(zooEntries)), static_cast<std::size_t>(kMembers));
  EXPECT_LE(counter_.reads, kMembers + 20);
}

}  // namespace
}  // namespace qeltest
