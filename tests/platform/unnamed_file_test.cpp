// Files made without a name and named once whole: nothing of one shows in
// its folder before, or is left when it is closed unnamed, and naming it
// never takes the place of anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using qeltest::TempMachine;

std::size_t Entries(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

DosResult<FileHandle> Unnamed(const DosPath& folder, std::string_view text) {
  auto handle = Files().CreateUnnamed(folder);
  if (handle.ok())
    Files().Write(handle.value, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return handle;
}

TEST(UnnamedFileTest, ItShowsOnlyOnceNamedAndNothingIsLeftUnnamed) {
  TempMachine machine({.folders = {"dir"}});
  auto handle = Unnamed("C:\\DIR", "whole");
  ASSERT_TRUE(handle.ok()) << handle.error;
  EXPECT_EQ(Entries(machine.Host("dir")), 0u);
  ASSERT_TRUE(Files().SetFileAttributes(handle.value, DosAttr(DosAttr::kHidden)).ok());
  ASSERT_TRUE(Files().GiveName(handle.value, "C:\\DIR\\Named.Txt").ok());
  // Named, it is a compatibility open until closed.
  EXPECT_EQ(Files().Open("C:\\DIR\\NAMED.TXT", kOpenRead | kDenyWrite).error, kSharingViolation);
  EXPECT_EQ(Files().GiveName(handle.value, "C:\\DIR\\AGAIN.TXT").error, kInvalidHandle);
  ASSERT_TRUE(Files().Close(handle.value).ok());
  EXPECT_EQ(machine.ReadFile("dir/Named.Txt"), "whole");
  EXPECT_EQ(Files().GetAttributes("C:\\DIR\\NAMED.TXT").value, DosAttr(DosAttr::kHidden));

  handle = Unnamed("C:\\DIR", "dropped");
  ASSERT_TRUE(handle.ok());
  ASSERT_TRUE(Files().Close(handle.value).ok());
  EXPECT_EQ(Entries(machine.Host("dir")), 1u);
  EXPECT_EQ(Files().CreateUnnamed("C:\\MISSING").error, kPathNotFound);
}

TEST(UnnamedFileTest, ANameThatIsTakenIsRefusedAndLeftAlone) {
  TempMachine machine({.folders = {"dir", "elsewhere"}});
  machine.WriteFile("dir/Taken.Txt", "theirs");
  fs::create_symlink(machine.Host("elsewhere/target"), machine.Host("dir/link"));
  auto handle = Unnamed("C:\\DIR", "mine");
  ASSERT_TRUE(handle.ok());
  for (const char* name : {"C:\\DIR\\TAKEN.TXT", "C:\\DIR\\Taken.Txt", "C:\\DIR\\LINK"})
    EXPECT_EQ(Files().GiveName(handle.value, DosPath(name)).error, kFileExists) << name;
  EXPECT_EQ(machine.ReadFile("dir/Taken.Txt"), "theirs");
  EXPECT_FALSE(machine.Exists("elsewhere/target"));  // never written through the link
  ASSERT_TRUE(Files().GiveName(handle.value, "C:\\DIR\\FREE.TXT").ok());
  Files().Close(handle.value);
  EXPECT_EQ(machine.ReadFile("dir/FREE.TXT"), "mine");
}

TEST(UnnamedFileTest, NamedAndClosedInOneCallItIsWholeAndFreeToOpen) {
  TempMachine machine({.folders = {"dir"}});
  machine.WriteFile("dir/Taken.Txt", "theirs");
  auto handle = Unnamed("C:\\DIR", "whole");
  ASSERT_TRUE(handle.ok());
  // Refused, it stays open, to be named otherwise.
  DosStatus closed = Failed(kGeneralFailure);
  EXPECT_EQ(Files().GiveNameAndClose(handle.value, "C:\\DIR\\TAKEN.TXT", closed).error,
            kFileExists);
  EXPECT_EQ(closed.error, kGeneralFailure);
  EXPECT_EQ(machine.ReadFile("dir/Taken.Txt"), "theirs");
  ASSERT_TRUE(Files().GiveNameAndClose(handle.value, "C:\\DIR\\NAMED.TXT", closed).ok());
  EXPECT_TRUE(closed.ok());
  EXPECT_EQ(Files().Close(handle.value).error, kInvalidHandle);
  EXPECT_EQ(machine.ReadFile("dir/NAMED.TXT"), "whole");
  auto opened = Files().Open("C:\\DIR\\NAMED.TXT", kOpenRead | kDenyAll);
  ASSERT_TRUE(opened.ok()) << opened.error;
  Files().Close(opened.value);
}

}  // namespace
}  // namespace dos
