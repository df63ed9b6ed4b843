// Creating a file only when it is new, and replacing a held file in one
// step: what each refuses, and that the name never goes missing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/dos_files.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

using qeltest::TempMachine;

// Reads the file behind the handle, not whatever its name leads to now. It goes back to the start
// first, since the position may be anywhere, then gathers up to 64 bytes at a time until a read
// gives 0. A failed read ends the loop too, so an error shows up as short or empty text.
std::string ReadHandle(FileHandle handle) {
  std::string text;
  uint8_t buffer[64];
  Files().Seek(handle, 0, SeekOrigin::kStart);
  for (;;) {
    auto got = Files().Read(handle, buffer);
    if (!got.ok() || got.value == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer), got.value);
  }
}

TEST(CreateNewTest, CreatesOnlyWhatIsNotThere) {
  TempMachine machine;
  machine.WriteFile("OLD.TXT", "old");
  machine.MakeFolder("DIR");
  auto created = Files().CreateNew("C:\\NEW.TXT", kNormalFile);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(Files().Write(created.value, {reinterpret_cast<const uint8_t*>("n"), 1}).value, 1u);
  Files().Close(created.value);
  EXPECT_EQ(machine.ReadFile("NEW.TXT"), "n");
  struct Case {
    const char* path;
    ErrorCode error;
  };
  // Only the first entry names its type; the list takes its element type from it. NEW.TXT was made
  // by this test a moment ago, so a second CreateNew must refuse it. A folder of that name gives
  // access denied rather than file exists.
  for (const Case& c : {Case{"C:\\OLD.TXT", kFileExists},
                        {"C:\\old.txt", kFileExists},  // names match in any case
                        {"C:\\NEW.TXT", kFileExists},
                        {"C:\\DIR", kAccessDenied},
                        {"C:\\NOSUCH\\X.TXT", kPathNotFound}}) {
    auto refused = Files().CreateNew(DosPath(c.path), kNormalFile);
    EXPECT_EQ(refused.error, c.error) << c.path;
  }
  EXPECT_EQ(machine.ReadFile("OLD.TXT"), "old") << "left as it was";
}

class ReplaceTest : public testing::Test {
 protected:
  void SetUp() override {
    machine.WriteFile("QEL.INI", "old");
    machine.WriteFile("NEW.TMP", "new");
  }
  // Opens QEL.INI for reading and writing with the given sharing mode; the caller closes the
  // handle. It uses EXPECT because ASSERT returns without a value and cannot stand in a function
  // that returns one.
  FileHandle Hold(uint8_t sharing = kDenyWrite) {
    auto held = Files().Open("C:\\QEL.INI", kOpenReadWrite | sharing);
    EXPECT_TRUE(held.ok());
    return held.value;
  }
  TempMachine machine;
};

TEST_F(ReplaceTest, TheNameLeadsToTheNewFileWhileTheHandleKeepsTheOld) {
  FileHandle held = Hold();
  ASSERT_TRUE(Files().Replace(held, "C:\\NEW.TMP").ok());
  EXPECT_EQ(machine.ReadFile("QEL.INI"), "new");
  EXPECT_FALSE(machine.Exists("NEW.TMP"));
  // The handle stays on the file it opened: its name now leads to "new", yet reading through it
  // still gives "old".
  EXPECT_EQ(ReadHandle(held), "old");
  Files().Close(held);
  // The new file is held by no one: it opens as any file does.
  FileHandle again = Hold(kDenyAll);
  Files().Close(again);
}

TEST_F(ReplaceTest, RefusesWhatIsNotSafeToReplace) {
  struct Case {
    const char* what;
    uint8_t sharing;
    // What happens while the file is held; a handle it leaves open, or 0.
    FileHandle (*before)(TempMachine&);
    ErrorCode error;
  };
  const Case cases[] = {
      {"a handle that lets others write", kDenyNone, nullptr, kAccessDenied},
      {"a file another program replaced meanwhile", kDenyWrite,
       [](TempMachine& m) -> FileHandle {
         m.WriteFile("OTHER.TMP", "other");
         std::rename(m.Host("OTHER.TMP").c_str(), m.Host("QEL.INI").c_str());
         return 0;
       },
       kSharingViolation},
      {"a file made read-only", kDenyWrite,
       [](TempMachine&) -> FileHandle {
         // The attribute is set after the open, so the handle could still be had for writing; it
         // is Replace that must notice the change.
         Files().SetAttributes("C:\\QEL.INI", DosAttr(DosAttr::kReadOnly));
         return 0;
       },
       kAccessDenied},
      {"a replacement held with a deny", kDenyWrite,
       [](TempMachine&) { return Files().Open("C:\\NEW.TMP", kOpenRead | kDenyAll).value; },
       kSharingViolation},
      {"a missing replacement", kDenyWrite,
       [](TempMachine& m) -> FileHandle {
         std::remove(m.Host("NEW.TMP").c_str());
         return 0;
       },
       kFileNotFound},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case, as some cases remove or swap files. It hides the fixture's
    // member of the same name.
    TempMachine machine;
    machine.WriteFile("QEL.INI", "old");
    machine.WriteFile("NEW.TMP", "new");
    auto held = Files().Open("C:\\QEL.INI", kOpenReadWrite | c.sharing);
    ASSERT_TRUE(held.ok()) << c.what;
    FileHandle other = c.before ? c.before(machine) : 0;
    EXPECT_EQ(Files().Replace(held.value, "C:\\NEW.TMP").error, c.error) << c.what;
    // Compared with "new" and not with "old", because the case with the meanwhile replaced file
    // rightly leaves "other" here.
    EXPECT_NE(machine.ReadFile("QEL.INI"), "new") << c.what;
    Files().Close(held.value);
    if (other) Files().Close(other);
  }
  EXPECT_EQ(Files().Replace(999, "C:\\NEW.TMP").error, kInvalidHandle);
}

// A reader polling the name while it is replaced again and again.
TEST_F(ReplaceTest, AReaderNeverFindsTheNameMissing) {
  std::atomic<bool> done = false;
  std::atomic<int> missing = 0, reads = 0;
  std::thread reader([&] {
    while (!done) {
      // The reader opens the host path directly, so the deny modes held through Files() do not
      // decide what it sees.
      std::ifstream file(machine.Host("QEL.INI"));
      std::string text;
      // A name that cannot be opened counts as missing, and so does a file with an empty first
      // line: a replacement that emptied the file and then filled it would be caught too.
      if (!file || !std::getline(file, text) || text.empty()) ++missing;
      ++reads;
    }
  });
  for (int round = 0; round < 300; ++round) {
    machine.WriteFile("NEW.TMP", "round " + std::to_string(round));
    // A new handle is needed each round, since the last one stayed with the file that was
    // replaced. NEW.TMP is written again for the like reason: Replace used it up.
    FileHandle held = Hold();
    EXPECT_TRUE(Files().Replace(held, "C:\\NEW.TMP").ok()) << round;
    Files().Close(held);
  }
  // Must come before join, or the reader would loop on and join would not return. After join both
  // counters are final.
  done = true;
  reader.join();
  EXPECT_EQ(missing, 0) << "of " << reads << " reads";
  EXPECT_EQ(machine.ReadFile("QEL.INI"), "round 299");
}

}  // namespace
}  // namespace dos
