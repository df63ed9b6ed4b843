#include <gtest/gtest.h>

#include "tests/archive/listing.h"
#include "tests/archive/samples.h"

namespace qeltest {
namespace {

class SqzTest : public ArchiveTest {};

TEST_F(SqzTest, ListsFilesAndDirectoryBlocks) {
  std::string sqz = Sqz({SqzFile("sub\\data.dbf", "abcd", 2),
                         Bytes().U8(6).U16(9).Zeros(6).Text("SUB"), SqzFile("X", "x")});
  Listing l = List("X.SQZ", sqz);
  ASSERT_TRUE(Listed(l, 15, 3));
  EXPECT_EQ(l.entries[0].EntryCode, 122);
  EXPECT_EQ(l.entries[0].Name, "DATA.DBF");
  EXPECT_EQ(l.entries[0].Path, "SUB");
  EXPECT_EQ(l.entries[0].HeaderPos, 8);
  EXPECT_EQ(l.entries[0].OrigSize, 4);
  EXPECT_EQ(l.entries[0].DateTime.packed(), kSampleDosTime);
  EXPECT_EQ(l.entries[1].EntryCode, 134);
  EXPECT_EQ(l.entries[1].Path, "SUB");
  EXPECT_EQ(l.entries[1].Name, "");
  EXPECT_EQ(l.entries[1].OrigSize, 0);
  EXPECT_EQ(l.entries[2].Name, "X");  // T = 19: a one-byte name
  EXPECT_EQ(l.entries[2].HeaderPos + l.entries[2].EntryLength,
            static_cast<int32_t>(sqz.size()) - 1);
}

TEST_F(SqzTest, OtherBlocksAreSteppedByTheirLength) {
  struct Case {
    Bytes block;
    int code;
    int length;
  } cases[] = {
      {Bytes().U8(3).Fill(7, '\xFF'), 131, 8},
      {Bytes().U8(1).U16(0xFFFF).U16(5).Zeros(5).Zeros(5), 129, 15},
      {Bytes().U8(7).U16(7).Zeros(7), 129, 10},
      {Bytes().U8(2).U16(1).Zeros(1).Zeros(1), 130, 5},
      {Bytes().U8(4).U16(6).Zeros(6), 132, 9},
      {Bytes().U8(12).U16(2).Zeros(2), 139, 5},
      {Bytes().U8(5).U16(12).Zeros(9).Text("TXT"), 133, 15},
  };
  for (const Case& c : cases) {
    Listing l = List("X.SQZ", Sqz({c.block, SqzFile("A.TXT", "a")}));
    ASSERT_EQ(l.entries.size(), 2u) << c.code;
    EXPECT_EQ(l.entries[0].EntryCode, c.code);
    EXPECT_EQ(l.entries[0].EntryLength, c.length) << c.code;
    EXPECT_EQ(l.entries[1].Name, "A.TXT") << c.code;
    if (c.code == 133) {
      EXPECT_EQ(l.entries[0].Name, "TXT");
    }
  }
}

TEST_F(SqzTest, TextBlockWithImpossibleLengthEndsTheWalk) {
  for (uint16_t w : {5, 300}) {
    Listing l =
        List("X.SQZ", Sqz({Bytes().U8(5).U16(w).Zeros(8).Fill(300, 't'), SqzFile("A", "a")}));
    EXPECT_TRUE(l.entries.empty()) << w;
  }
}

}  // namespace
}  // namespace qeltest
