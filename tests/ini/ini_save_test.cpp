// Writing the file back through a temporary file that takes its place, and
// one update held against other savers from its read to its write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "ini/ini_file.h"
#include "platform/dos_files.h"
#include "tests/testkit/faulty_files.h"
#include "tests/testkit/forwarding_files.h"
#include "tests/testkit/temp_machine.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

class IniSaveTest : public ::testing::Test {
 protected:
  // The files in the machine's root.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(machine.root()))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    return names;
  }
  static void AddKey(IniFile& ini) { IniAddKey(ini, "Key", "P-Common", "1"); }

  qeltest::TempMachine machine;
};

TEST_F(IniSaveTest, AFlushLeavesNoTemporaryAndKeepsTheFilesAttributesAndPermissions) {
  machine.WriteFile("QEL.INI", "[Common]\r\nKey=old\r\n");
  ASSERT_TRUE(dos::Files().SetAttributes("C:\\QEL.INI", dos::DosAttr(dos::DosAttr::kHidden)).ok());
  ASSERT_EQ(chmod(machine.Host("QEL.INI").c_str(), 0640), 0);
  auto ini = IniOpen("C:\\QEL.INI", false);
  ASSERT_TRUE(IniReplaceValue(*ini, "Key", "Common", "new"));
  EXPECT_EQ(machine.ReadFile("QEL.INI"), "[Common]\r\nKey=new\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"QEL.INI"});
  EXPECT_TRUE(dos::Files().GetAttributes("C:\\QEL.INI").value.Has(dos::DosAttr::kHidden));
  struct stat info;
  ASSERT_EQ(stat(machine.Host("QEL.INI").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(IniSaveTest, AFailedFlushLeavesTheFileAndNoTemporary) {
  const std::string old = "[Common]\r\nKey=old\r\n";
  machine.WriteFile("QEL.INI", old);
  for (int fault = 0; fault < 3; ++fault) {
    auto ini = IniOpen("C:\\QEL.INI", false);
    qeltest::FaultyFiles files;
    if (fault == 0) files.DiskFullAfter(5);
    if (fault == 1) files.FailClosingCreatedFiles();
    if (fault == 2) files.FailWriteNumber(1);
    IniReplaceValue(*ini, "Key", "Common", "new");
    EXPECT_TRUE(ini->Dirty) << fault;
    EXPECT_EQ(machine.ReadFile("QEL.INI"), old) << fault;
    EXPECT_EQ(Names(), std::vector<std::string>{"QEL.INI"}) << fault;
    ini->Dirty = false;  // not written on close either
  }
}

TEST_F(IniSaveTest, AnUpdateWritesItsChangesOnceAndOnlyWhenThereAreAny) {
  machine.WriteFile("QEL.INI", "[Common]\r\nA=1\r\n");
  auto before = fs::last_write_time(machine.Host("QEL.INI"));
  EXPECT_EQ(IniUpdate(
                "C:\\QEL.INI", [](IniFile&) {}, 0),
            IniUpdateResult::kWritten);
  EXPECT_EQ(fs::last_write_time(machine.Host("QEL.INI")), before) << "nothing changed";
  int changes = 0;
  auto result = IniUpdate(
      "C:\\QEL",
      [&](IniFile& ini) {
        ++changes;
        AddKey(ini);
        IniReplaceValue(ini, "A", "Common", "2");
        EXPECT_EQ(machine.ReadFile("QEL.INI"), "[Common]\r\nA=1\r\n") << "not yet written";
      },
      0);
  EXPECT_EQ(result, IniUpdateResult::kWritten);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(machine.ReadFile("QEL.INI"), "[Common]\r\nA=2\r\n[P-COMMON]\r\nKey=1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"QEL.INI"});
  EXPECT_EQ(IniUpdate("C:\\MISSING.INI", AddKey, 0), IniUpdateResult::kNotOpened);
}

TEST_F(IniSaveTest, AnUpdateWaitsWhileAnotherHoldsTheFileAndGivesUpInTime) {
  machine.WriteFile("QEL.INI", "[Common]\r\n");
  auto other = dos::Files().Open("C:\\QEL.INI", dos::kOpenReadWrite | dos::kDenyWrite);
  ASSERT_TRUE(other.ok());
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(IniUpdate("C:\\QEL.INI", AddKey, 200), IniUpdateResult::kNotOpened);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(machine.ReadFile("QEL.INI"), "[Common]\r\n");
  // A reader is no saver: it never keeps an update waiting.
  auto reader = dos::Files().Open("C:\\QEL.INI", dos::kOpenRead);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    dos::Files().Close(other.value);
  });
  EXPECT_EQ(IniUpdate("C:\\QEL.INI", AddKey, 5000), IniUpdateResult::kWritten);
  release.join();
  dos::Files().Close(reader.value);
  EXPECT_EQ(machine.ReadFile("QEL.INI"), "[Common]\r\n[P-COMMON]\r\nKey=1\r\n");
}

// Another saver's file takes the name between this update's open and its
// replace (as when it opened the name just before the other's replace).
class ReplacedMeanwhile : public qeltest::ForwardingFiles {
 public:
  ReplacedMeanwhile(qeltest::TempMachine& machine)
      : ForwardingFiles(dos::Files()), machine_(machine) {
    dos::SetFiles(this);
  }
  ~ReplacedMeanwhile() override { dos::SetFiles(&inner_); }
  dos::DosStatus Replace(dos::FileHandle held, const dos::DosPath& replacement) override {
    if (!replaced_) {
      replaced_ = true;
      machine_.WriteFile("OTHER.TMP", "[Common]\r\n[Q-COMMON]\r\nKey=2\r\n");
      std::rename(machine_.Host("OTHER.TMP").c_str(), machine_.Host("QEL.INI").c_str());
    }
    return inner_.Replace(held, replacement);
  }

 private:
  qeltest::TempMachine& machine_;
  bool replaced_ = false;
};

TEST_F(IniSaveTest, AnUpdateOfAFileReplacedMeanwhileIsMadeAgainOnTheNewOne) {
  machine.WriteFile("QEL.INI", "[Common]\r\n");
  ReplacedMeanwhile files(machine);
  int changes = 0;
  auto result = IniUpdate(
      "C:\\QEL.INI",
      [&](IniFile& ini) {
        ++changes;
        AddKey(ini);
      },
      5000);
  EXPECT_EQ(result, IniUpdateResult::kWritten);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(machine.ReadFile("QEL.INI"),
            "[Common]\r\n[Q-COMMON]\r\nKey=2\r\n[P-COMMON]\r\nKey=1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"QEL.INI"});
}

// A save killed with SIGKILL leaves its temporary behind: the next save
// removes every one that nothing holds open, and leaves the one a live save
// holds (an open of its own stands for another program's), and every other
// name, alone.
TEST_F(IniSaveTest, ASaveRemovesTheTemporariesOfSavesCutShortButNotALiveOnes) {
  machine.WriteFile("QEL.INI", "[Common]\r\n");
  for (const char* left : {"QEL$1A2B.$$$", "qel$00ff.$$$"}) machine.WriteFile(left, "cut short");
  machine.WriteFile("QEL$FFFF.$$$", "being written");
  ASSERT_TRUE(dos::Files().SetAttributes("C:\\qel$00ff.$$$", dos::DosAttr(0x07)).ok());
  const std::vector<std::string> kept = {"QEL$1A2.$$$", "QEL$1A2B.TMP", "OTHER$1A2B.$$$"};
  for (const std::string& name : kept) machine.WriteFile(name, "a user's");
  auto live = dos::Files().Open("C:\\QEL$FFFF.$$$", dos::kOpenReadWrite);
  ASSERT_TRUE(live.ok());
  EXPECT_EQ(IniUpdate("C:\\QEL.INI", AddKey, 0), IniUpdateResult::kWritten);
  dos::Files().Close(live.value);
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {"QEL$FFFF.$$$", "QEL.INI"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(machine.ReadFile("QEL$FFFF.$$$"), "being written");
}

// Another save takes this one's temporary for a leftover in the moment
// between its close and its replace, and removes it: the text is written
// again, and the save goes through.
class TemporaryTakenAway : public qeltest::ForwardingFiles {
 public:
  TemporaryTakenAway() : ForwardingFiles(dos::Files()) { dos::SetFiles(this); }
  ~TemporaryTakenAway() override { dos::SetFiles(&inner_); }
  dos::DosResult<dos::FileHandle> CreateNew(const dos::DosPath& path, dos::DosAttr attr) override {
    auto made = inner_.CreateNew(path, attr);
    if (made.ok() && taken_ == 0) created_ = {made.value, path};
    return made;
  }
  dos::DosStatus Close(dos::FileHandle handle) override {
    dos::DosStatus closed = inner_.Close(handle);
    if (created_ && created_->first == handle) {
      inner_.Delete(created_->second);
      created_.reset();
      ++taken_;
    }
    return closed;
  }
  int taken() const { return taken_; }

 private:
  std::optional<std::pair<dos::FileHandle, dos::DosPath>> created_;
  int taken_ = 0;
};

TEST_F(IniSaveTest, ATemporaryAnotherSaveRemovedIsWrittenAgain) {
  machine.WriteFile("QEL.INI", "[Common]\r\n");
  TemporaryTakenAway files;
  EXPECT_EQ(IniUpdate("C:\\QEL.INI", AddKey, 0), IniUpdateResult::kWritten);
  EXPECT_EQ(files.taken(), 1);
  EXPECT_EQ(machine.ReadFile("QEL.INI"), "[Common]\r\n[P-COMMON]\r\nKey=1\r\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"QEL.INI"});
}

}  // namespace
}  // namespace qel
