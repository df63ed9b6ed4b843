// FIFOs, sockets and devices found through a drive: refused at once, never
// opened, never listed. A watchdog ends the test should a call block.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/paths.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

using qeltest::TempMachine;

class SpecialFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    alarm(20);  // a blocking open or an endless read kills the test
    machine_.WriteFile("dir/plain.txt", "x");
    ASSERT_EQ(mkfifo(machine_.Host("dir/fifo").c_str(), 0666), 0);
    std::filesystem::create_symlink("/dev/zero", machine_.Host("dir/zero"));
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = machine_.Host("dir/sock");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override {
    close(socket_);
    alarm(0);
  }

  TempMachine machine_;
  int socket_ = -1;
};

TEST_F(SpecialFilesTest, OpeningOrCreatingOneIsAccessDenied) {
  for (const char* text : {"C:\\DIR\\FIFO", "C:\\DIR\\ZERO", "C:\\DIR\\SOCK"}) {
    DosPath name(text);
    for (uint8_t mode : {kOpenRead, kOpenWrite, kOpenReadWrite})
      EXPECT_EQ(Files().Open(name, mode | kDenyNone).error, kAccessDenied) << text << " " << +mode;
    EXPECT_EQ(Files().Create(name, kNormalFile).error, kAccessDenied) << text;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(machine_.Host("dir/fifo")));  // not replaced
}

TEST_F(SpecialFilesTest, SearchesListOnlyFilesAndDirectories) {
  machine_.MakeFolder("dir/sub");
  FindState state;
  std::vector<std::string> names;
  for (DosStatus s = Files().FindFirst("C:\\DIR\\*.*", DosAttr(DosAttr::kDirectory), state); s.ok();
       s = Files().FindNext(state))
    names.push_back(state.found.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "plain.txt", "sub"}));
  EXPECT_EQ(Files().FindFirst("C:\\DIR\\FIFO", kNormalFile, state).error, kNoMoreFiles);
}

TEST_F(SpecialFilesTest, AFileEndsWhereTheDosFilePointerEnds) {
  // A sparse file beyond 4 GiB: a DOS program reads it up to offset
  // 0xFFFFFFFF and then sees its end, so no read loop runs for ever.
  machine_.WriteFile("big", "");
  ASSERT_EQ(truncate(machine_.Host("big").c_str(), (off_t{1} << 32) + 4096), 0);
  auto handle = Files().Open("C:\\BIG", kOpenRead);
  ASSERT_TRUE(handle.ok());
  ASSERT_TRUE(Files().Seek(handle.value, INT32_MAX, SeekOrigin::kStart).ok());
  ASSERT_TRUE(Files().Seek(handle.value, INT32_MAX, SeekOrigin::kCurrent).ok());
  ASSERT_EQ(Files().Seek(handle.value, -3, SeekOrigin::kCurrent).value, 0xFFFFFFFBu);
  uint8_t buffer[100];
  EXPECT_EQ(Files().Read(handle.value, buffer).value, 4u);
  auto after = Files().Read(handle.value, buffer);
  EXPECT_TRUE(after.ok());
  EXPECT_EQ(after.value, 0u);
  Files().Close(handle.value);
}

TEST_F(SpecialFilesTest, ALargeSeekReadsOnPast4GiB) {
  // What the archivers need of a ZIP64 archive or member: its size and the
  // bytes on either side of 4 GiB.
  machine_.WriteFile("big", "");
  constexpr uint64_t kSize = (uint64_t{1} << 32) + 4096;
  ASSERT_EQ(truncate(machine_.Host("big").c_str(), static_cast<off_t>(kSize)), 0);
  {
    std::ofstream out(machine_.Host("big"), std::ios::binary | std::ios::in);
    out.seekp(static_cast<std::streamoff>(kSize - 2));
    out << "Z!";
  }
  auto handle = Files().Open("C:\\BIG", kOpenRead);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(LargeFileSizeOfHandle(handle.value).value, kSize);
  EXPECT_EQ(Files().SeekLarge(handle.value, -4096, SeekOrigin::kEnd).value, uint64_t{1} << 32);
  EXPECT_EQ(Files().SeekLarge(handle.value, -10, SeekOrigin::kCurrent).value,
            (uint64_t{1} << 32) - 10);
  std::vector<uint8_t> buffer(5000);
  EXPECT_EQ(Files().Read(handle.value, buffer).value, 4106u);
  EXPECT_EQ(buffer[4104], 'Z');
  EXPECT_EQ(buffer[4105], '!');
  EXPECT_FALSE(Files().SeekLarge(handle.value, -1, SeekOrigin::kStart).ok());
  Files().Close(handle.value);
}

}  // namespace
}  // namespace dos
