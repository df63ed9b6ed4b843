#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fileutil/file_util.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "tests/testkit/faulty_files.h"
#include "tests/testkit/temp_machine.h"

namespace qel {
namespace {

constexpr uint32_t kBuffer = 61440;

std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return text;
}

class CopyFileKeepTimeTest : public ::testing::Test {
 protected:
  // Makes SRC.DAT of the given size; the copy goes to DST.DAT.
  void MakeSource(std::size_t size) { machine.WriteFile("SRC.DAT", Pattern(size)); }

  qeltest::TempMachine machine;
};

TEST_F(CopyFileKeepTimeTest, CopiesEverySizeReadingWholeBuffersUntilAShortRead) {
  for (std::size_t size : {0u, 1u, kBuffer - 1, kBuffer, kBuffer + 1, 3 * kBuffer + 17}) {
    MakeSource(size);
    qeltest::FaultyFiles files;
    ASSERT_TRUE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DST.DAT")) << size;
    EXPECT_EQ(machine.ReadFile("DST.DAT"), Pattern(size)) << size;
    // A buffer-sized file needs a second read that finds nothing.
    EXPECT_EQ(files.reads(), static_cast<int>(size / kBuffer + 1)) << size;
    EXPECT_EQ(files.openHandles(), 0) << size;
    EXPECT_EQ(dos::TheHeap().TotalFree(), dos::TheHeap().Size()) << size;
  }
}

TEST_F(CopyFileKeepTimeTest, ReplacesALongerDestination) {
  MakeSource(10);
  machine.WriteFile("DST.DAT", std::string(5000, 'z'));
  ASSERT_TRUE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DST.DAT"));
  EXPECT_EQ(machine.ReadFile("DST.DAT"), Pattern(10));
}

TEST_F(CopyFileKeepTimeTest, MakesDoWithTheLargestFreeBlock) {
  MakeSource(100000);
  dos::ResetHeap(40000);
  dos::HeapBlock taken = dos::TheHeap().Allocate(30000);
  uint32_t left = dos::TheHeap().LargestFreeBlock();
  qeltest::FaultyFiles files;
  ASSERT_TRUE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DST.DAT"));
  EXPECT_EQ(machine.ReadFile("DST.DAT"), Pattern(100000));
  EXPECT_EQ(files.reads(), static_cast<int>(100000 / left + 1));
  EXPECT_EQ(dos::TheHeap().LargestFreeBlock(), left);
}

TEST_F(CopyFileKeepTimeTest, FailsWithoutTouchingAnythingWhenTheHeapIsFull) {
  MakeSource(100);
  dos::ResetHeap(4096);
  dos::HeapBlock taken = dos::TheHeap().Allocate(4096);
  EXPECT_FALSE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DST.DAT"));
  EXPECT_FALSE(machine.Exists("DST.DAT"));
}

TEST_F(CopyFileKeepTimeTest, CarriesDateTimeAndAttributesPlusArchive) {
  MakeSource(300);
  dos::FileSystem& host = dos::Files();
  const auto when =
      dos::DosDateTime::FromParts((14 << 9) | (7 << 5) | 21, (13 << 11) | (45 << 5) | 15);
  auto handle = host.Open("C:\\SRC.DAT", dos::kOpenReadWrite);
  ASSERT_TRUE(handle.ok());
  ASSERT_TRUE(host.SetFileTime(handle.value, when).ok());
  host.Close(handle.value);
  const dos::DosAttr hiddenSystem(dos::DosAttr::kHidden | dos::DosAttr::kSystem);
  ASSERT_TRUE(host.SetAttributes("C:\\SRC.DAT", hiddenSystem.With(dos::DosAttr::kReadOnly)).ok());
  if (!host.GetAttributes("C:\\SRC.DAT").value.Hidden())
    GTEST_SKIP() << "the temporary folder cannot hold DOS attributes";

  ASSERT_TRUE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DST.DAT"));
  EXPECT_EQ(host.GetAttributes("C:\\DST.DAT").value,
            hiddenSystem.With(dos::DosAttr::kReadOnly).With(dos::DosAttr::kArchive));
  handle = host.Open("C:\\DST.DAT", dos::kOpenRead);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(host.GetFileTime(handle.value).value, when);
  host.Close(handle.value);
}

TEST_F(CopyFileKeepTimeTest, LeavesNoPartialDestinationAfterAReadOrWriteFailure) {
  struct Case {
    const char* what;
    std::function<void(qeltest::FaultyFiles&)> fault;
  } cases[] = {
      {"the first read fails", [](auto& f) { f.FailReadNumber(1); }},
      {"a later read fails", [](auto& f) { f.FailReadNumber(3); }},
      {"a write fails", [](auto& f) { f.FailWriteNumber(2); }},
      {"the disk fills up", [](auto& f) { f.DiskFullAfter(kBuffer + 100); }},
      {"the disk is full at once", [](auto& f) { f.DiskFullAfter(0); }},
  };
  MakeSource(4 * kBuffer);
  for (const Case& c : cases) {
    qeltest::FaultyFiles files;
    c.fault(files);
    EXPECT_FALSE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DST.DAT")) << c.what;
    EXPECT_FALSE(machine.Exists("DST.DAT")) << c.what;
    EXPECT_EQ(files.openHandles(), 0) << c.what;
    EXPECT_EQ(dos::TheHeap().TotalFree(), dos::TheHeap().Size()) << c.what;
  }
  EXPECT_EQ(machine.ReadFile("SRC.DAT"), Pattern(4 * kBuffer));
}

TEST_F(CopyFileKeepTimeTest, KeepsADestinationThatFailedToClose) {
  MakeSource(5000);
  qeltest::FaultyFiles files;
  files.FailClosingCreatedFiles();
  EXPECT_FALSE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DST.DAT"));
  EXPECT_EQ(machine.ReadFile("DST.DAT"), Pattern(5000));
  EXPECT_TRUE(dos::Files().GetAttributes("C:\\DST.DAT").value.Archive());
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(CopyFileKeepTimeTest, FailsWhenEitherFileCannotBeOpened) {
  MakeSource(10);
  machine.MakeFolder("DIR");
  qeltest::FaultyFiles files;
  EXPECT_FALSE(CopyFileKeepTime("C:\\MISSING.DAT", "C:\\DST.DAT"));
  EXPECT_FALSE(machine.Exists("DST.DAT"));
  EXPECT_FALSE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\NOWHERE\\DST.DAT"));
  EXPECT_FALSE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DIR"));
  // Past 79 characters a path names no file: cut, it would name another.
  std::string longName = std::string(72, 'L') + ".DAT";
  machine.WriteFile(longName, "other");
  EXPECT_FALSE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\" + longName + "X"));
  EXPECT_EQ(machine.ReadFile(longName), "other");
  EXPECT_FALSE(CopyFileKeepTime("C:\\" + longName + "X", "C:\\DST.DAT"));
  files.FailCreates();
  EXPECT_FALSE(CopyFileKeepTime("C:\\SRC.DAT", "C:\\DST.DAT"));
  EXPECT_EQ(files.openHandles(), 0);
  EXPECT_FALSE(machine.Exists("DST.DAT"));
}

}  // namespace
}  // namespace qel
