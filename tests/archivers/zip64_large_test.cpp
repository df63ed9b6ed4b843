// PKZIP and PKUNZIP on a member of more than 4 GiB, from a sparse file:
// ZIP64 sizes, and a member whose place is beyond 4 GiB. These take about
// two minutes and up to 9 GiB of the disk for a while, so they run only
// when asked: QEL_LARGE_TESTS=1 ctest --test-dir build -R Zip64Large
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/archive/programs.h"
#include "tests/archivers/archiver_machine.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kBig = (uint64_t{4} << 30) + (1 << 20);  // 4 GiB and 1 MiB

class Zip64LargeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* asked = std::getenv("QEL_LARGE_TESTS");
    if (!asked || std::string(asked) != "1") GTEST_SKIP() << "QEL_LARGE_TESTS=1 runs it";
    struct statvfs disk {};
    if (statvfs(machine_.root().c_str(), &disk) != 0 ||
        uint64_t{disk.f_bavail} * disk.f_frsize < 3 * kBig)
      GTEST_SKIP() << "less than 12 GiB free";
    MakeFiles("small");
  }

  // Holes but for a few bytes on either side of 4 GiB and at the end.
  void MakeFiles(const std::string& small) {
    std::string big = machine_.Host("prod/BIG.DAT");
    std::ofstream out(big, std::ios::binary);
    for (uint64_t at : {uint64_t{0}, (uint64_t{1} << 32) - 3, kBig - 5}) {
      out.seekp(static_cast<std::streamoff>(at));
      out << "mark!";
    }
    out.close();
    ASSERT_EQ(fs::file_size(big), kBig);
    fs::last_write_time(big, fs::file_time_type::clock::now() - std::chrono::hours(1));
    machine_.WriteFile("prod/SMALL.TXT", small);
  }

  RunResult Pkzip(const std::string& tail) {
    return RunArchiver(machine_, "PKZIP.EXE", tail, "prod");
  }
  void ExpectUnzipTestsClean(const std::string& archive) {
    Output test = RunCommand("unzip -tqq " + Quoted(machine_.Host(archive)));
    EXPECT_EQ(test.status, 0) << test.out << test.err;
  }
  // Unpacked whole: the same bytes as the files packed.
  void ExpectUnpacked(const std::string& archive) {
    fs::remove_all(machine_.Host("out"));
    fs::create_directory(machine_.Host("out"));
    ExpectRan(RunArchiver(machine_, "PKUNZIP.EXE", archive, "out"));
    for (const char* name : {"BIG.DAT", "SMALL.TXT"}) {
      std::string command = "cmp " + Quoted(machine_.Host(std::string("prod/") + name)) + " " +
                            Quoted(machine_.Host(std::string("out/") + name));
      EXPECT_EQ(RunCommand(command).status, 0) << name;
    }
    fs::remove_all(machine_.Host("out"));
  }

  TempMachine machine_{{.folders = {"prod", "arc", "out"}}};
};

TEST_F(Zip64LargeTest, AFileOf4GiBAndMoreIsDeflatedWithZip64Sizes) {
  ExpectRan(Pkzip("C:\\ARC\\D.ZIP BIG.DAT SMALL.TXT"));
  Output info = RunCommand("zipinfo -v " + Quoted(machine_.Host("arc/D.ZIP")));
  EXPECT_NE(info.out.find("uncompressed size:                              4296015872"),
            std::string::npos)
      << info.out;
  ExpectUnzipTestsClean("arc/D.ZIP");
  ExpectUnpacked("C:\\ARC\\D.ZIP");
}

// Stored, the file takes 4 GiB of the archive: the member after it is
// placed beyond, and so is the directory. An update carries the large
// member over and places the new one beyond it again.
TEST_F(Zip64LargeTest, MembersAndTheDirectoryBeyond4GiBArePlacedThroughZip64) {
  ExpectRan(Pkzip("-e0 C:\\ARC\\S.ZIP BIG.DAT SMALL.TXT"));
  ASSERT_GT(fs::file_size(machine_.Host("arc/S.ZIP")), kBig);
  ExpectUnzipTestsClean("arc/S.ZIP");
  machine_.WriteFile("prod/SMALL.TXT", "small, and changed");
  ExpectRan(Pkzip("-e0 -mu C:\\ARC\\S.ZIP BIG.DAT SMALL.TXT"));
  EXPECT_FALSE(machine_.Exists("prod/BIG.DAT"));  // moved into the archive
  MakeFiles("small, and changed");
  ExpectUnzipTestsClean("arc/S.ZIP");
  ExpectUnpacked("C:\\ARC\\S.ZIP");
}

}  // namespace
}  // namespace qeltest
