#include <gtest/gtest.h>

#include "tests/archive/listing.h"
#include "tests/archive/samples.h"

namespace qeltest {
namespace {

class HypTest : public ArchiveTest {};

TEST_F(HypTest, ListsStoredAndPackedMembersToTheEndOfTheFile) {
  std::string hyp = Bytes()
                        .Put(HypMember("ST", "A.TXT", "abc", 3))
                        .Put(HypMember("HP", "DIR\\LONGER_NAME.TXT", "b", 9))
                        .Put(HypMember("ST", "Z", "z", 1));
  Listing l = List("X.HYP", hyp);
  ASSERT_TRUE(Listed(l, 9, 3));
  EXPECT_EQ(l.entries[0].EntryCode, 190);
  EXPECT_EQ(l.entries[0].Attr, 0x20);
  EXPECT_EQ(l.entries[1].EntryCode, 191);
  EXPECT_EQ(l.entries[1].Name, "DIR\\LONGER_N");
  EXPECT_EQ(l.entries[1].OrigSize, 9);
  EXPECT_EQ(l.entries[1].PackedSize, 1);
  EXPECT_EQ(l.entries[2].Name, "Z");  // only 3 bytes of the name read are needed
}

TEST_F(HypTest, WrongSignatureOrOversizePackingEndsTheWalk) {
  std::string first = HypMember("ST", "A.TXT", "abc", 3);
  for (const std::string& bad :
       {HypMember("hp", "B.TXT", "b", 1).str(), HypMember("HP", "B.TXT", "bbbb", 2).str()}) {
    Listing l = List("X.HYP", first + bad);
    EXPECT_EQ(l.entries.size(), 1u);
  }
}

}  // namespace
}  // namespace qeltest
