// Environment blocks: the master block built from the host, copies in the
// heap, setting variables, and the way back to a host child.
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

using qeltest::TempMachine;

// The "=" in the search keeps PATH from matching a longer name that begins with it. "<unset>"
// tells a missing variable from one that is set to nothing.
std::string HostValue(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& entry : env)
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  return "<unset>";
}

TEST(EnvironmentTest, MasterBlockHasDosFormsOfPathTempAndTmp) {
  TempMachine machine(
      {.drives = "C=%ROOT%/c;D=%ROOT%/d",
       .environment = {"PATH=/usr/bin:%ROOT%/c/bin:%ROOT%/d/tools", "TEMP=%ROOT%/d/tmp",
                       "TMP=/var/tmp", "LANG=C.UTF-8", "TZ=CET-1"},
       .folders = {"c/bin", "d/tools", "d/tmp"}});
  // /usr/bin lies on no drive and drops out of the DOS form; the two other folders keep their
  // order.
  EXPECT_EQ(GetEnv("PATH"), "C:\\bin;D:\\tools");
  EXPECT_EQ(GetEnv("TEMP"), "D:\\tmp");
  EXPECT_EQ(GetEnv("TMP"), "");  // outside every drive
  EXPECT_EQ(GetEnv("tz"), "CET-1");
  EXPECT_EQ(GetEnv("LANG"), "C.UTF-8");
  EXPECT_EQ(GetEnv("COMSPEC"), "Z:\\COMMAND.COM");  // the program folder is outside C: and D:
  EXPECT_EQ(MasterEnvironment().Size() % 16, 0u);
  EXPECT_GE(MasterEnvironment().Size(), MasterEnvironment().UsedSize());
}

TEST(EnvironmentTest, AHostChildGetsThePathItStartedWithPlusWhatWasAppended) {
  TempMachine machine(
      {.drives = "C=%ROOT%/c",
       .environment = {"PATH=/usr/bin:%ROOT%/c/bin", "TMP=/var/tmp", "HOME=/nowhere"},
       .folders = {"c/bin", "c/prod/sub"}});
  // The 256 extra bytes make room for the longer PATH set below, since a block does not grow when
  // a variable is set.
  EnvBlock copy = MasterEnvironment().CopyInto(MasterEnvironment().Size() + 256);
  ASSERT_FALSE(copy.empty());
  EXPECT_TRUE(copy.OwnsHeapCopy());
  ASSERT_TRUE(copy.Set("PATH", *copy.Get("PATH") + ";C:\\PROD;C:\\PROD\\SUB"));
  std::vector<std::string> host = ToHostEnvironment(copy);
  // /usr/bin has no DOS form, yet it is back in front: the host's own PATH is kept, and just the
  // appended folders are translated, C:\PROD to the folder spelled c/prod on the host.
  EXPECT_EQ(HostValue(host, "PATH"), "/usr/bin:" + machine.Host("c/bin") + ":" +
                                         machine.Host("c/prod") + ":" + machine.Host("c/prod/sub"));
  // The DOS block shows no usable TMP for a folder outside the drives, but the child still gets
  // the host's value.
  EXPECT_EQ(HostValue(host, "TMP"), "/var/tmp");
  EXPECT_EQ(HostValue(host, "HOME"), "/nowhere");
  EXPECT_EQ(HostValue(ToHostEnvironment(MasterEnvironment()), "PATH"),
            "/usr/bin:" + machine.Host("c/bin"));
}

TEST(EnvironmentTest, SetFailsWhenTheBlockIsFullAndLeavesItUnchanged) {
  EnvBlock block = EnvBlock::FromStrings({"A=1", "B=22"});
  EXPECT_EQ(block.Size(), 16u);
  // "A=1" and "B=22" take 4 and 5 bytes with their terminators, and one more zero ends the block:
  // 10, rounded up to 16. "C=333" adds 6 and fills it exactly, so D finds no room.
  EXPECT_EQ(block.UsedSize(), 10u);
  EXPECT_TRUE(block.Set("C", "333"));  // all 16 bytes
  EXPECT_FALSE(block.Set("D", "4"));
  EXPECT_EQ(block.Strings(), (std::vector<std::string>{"A=1", "B=22", "C=333"}));
  EXPECT_TRUE(block.Set("b", ""));  // removes B, names ignore case
  EXPECT_EQ(block.Strings(), (std::vector<std::string>{"A=1", "C=333"}));
}

TEST(EnvironmentTest, CopyIntoTakesItsBlockFromTheHeap) {
  // A heap of 256 bytes makes the arithmetic below exact.
  TempMachine machine({.environment = {"QELHEAP=256"}});
  EnvBlock master = EnvBlock::FromStrings({"PATH=C:\\", "X=1"});
  EnvBlock copy = master.CopyInto(200);
  ASSERT_FALSE(copy.empty());
  // 200 is rounded up to the next multiple of 16, which leaves 256 - 208 = 48 bytes.
  EXPECT_EQ(copy.Size(), 208u);
  EXPECT_EQ(copy.Strings(), master.Strings());
  EXPECT_TRUE(master.CopyInto(100).empty());  // 48 bytes left in the heap
  copy.Release();
  // The whole heap is one free block again, so the failed copy of 100 bytes took nothing.
  EXPECT_EQ(TheHeap().LargestFreeBlock(), 256u);
}

TEST(EnvironmentTest, TheCurrentEnvironmentCanBeReplaced) {
  TempMachine machine({.environment = {"X=master"}});
  EnvBlock other = EnvBlock::FromStrings({"X=product"});
  SetCurrentEnvironment(&other);
  EXPECT_EQ(GetEnv("X"), "product");
  // Null brings the master block back.
  SetCurrentEnvironment(nullptr);
  EXPECT_EQ(GetEnv("X"), "master");
}

}  // namespace
}  // namespace dos
