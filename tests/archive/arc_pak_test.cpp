#include <gtest/gtest.h>

#include "tests/archive/listing.h"
#include "tests/archive/samples.h"

namespace qeltest {
namespace {

class ArcPakTest : public ArchiveTest {};

TEST_F(ArcPakTest, PlainArcListsMembersByMethod) {
  std::string arc = Bytes()
                        .Put(ArcMember(2, "a.txt", "abc"))
                        .Put(ArcMember(8, "B.TXT", "bb"))
                        .Put(ArcMember(9, "ABCDEFGHIJKLM", "c"))
                        .U8(0x1A)
                        .U8(0);
  Listing l = List("X.ARC", arc);
  ASSERT_TRUE(Listed(l, 1, 3));
  EXPECT_EQ(l.entries[0].EntryCode, 2);
  EXPECT_EQ(l.entries[0].Name, "A.TXT");
  EXPECT_EQ(l.entries[0].DateTime.packed(), kSampleDosTime);
  EXPECT_EQ(l.entries[1].EntryCode, 8);
  EXPECT_EQ(l.entries[1].EntryLength, 29 + 2);
  EXPECT_EQ(l.entries[2].Name, "");  // 13 bytes without a NUL
}

// An old-style header lacks the unpacked size: it is 25 bytes long.
TEST_F(ArcPakTest, OldStyleMemberIsSteppedBy25PlusItsSize) {
  Listing l = List("X.ARC", Bytes()
                                .Put(ArcMember(2, "FIRST", "x"))
                                .Put(ArcMember(1, "OLD.TXT", "abcd"))
                                .Put(ArcMember(2, "NEXT.TXT", "n"))
                                .U8(0x1A)
                                .U8(0));
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.entries[1].EntryCode, 2);
  EXPECT_EQ(l.entries[1].OrigSize, 4);
  EXPECT_EQ(l.entries[1].EntryLength, 25 + 4);
  EXPECT_EQ(l.entries[2].Name, "NEXT.TXT");
}

TEST_F(ArcPakTest, PakExtendedRecordsFollowTheEndMarker) {
  std::string longComment(300, 'k');
  Listing l = List("X.PAK", Bytes()
                                .Put(ArcMember(10, "A.TXT", "abc"))
                                .U8(0x1A)
                                .U8(0)
                                .Put(PakRecord(1, 0, longComment))
                                .Put(PakRecord(1, 1, "file note"))
                                .Put(PakRecord(2, 1, "DIR\\"))
                                .Put(PakRecord(3, 0, "signature"))
                                .Put(PakRecord(4, 0, "ecc"))
                                .Put(PakRecord(9, 0, "other"))
                                .Put(PakRecord(0, 0, ""))
                                .Put(ArcMember(2, "NEVER", "n")));
  ASSERT_EQ(l.entries.size(), 7u);
  const std::pair<int, std::string> expected[] = {{45, std::string(255, 'k')},
                                                  {46, "file note"},
                                                  {47, "DIR\\"},
                                                  {48, "PAK security enveloppe"},
                                                  {49, "PAK error correction codes"},
                                                  {44, "other"}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(l.entries[i + 1].EntryCode, expected[i].first) << i;
    EXPECT_EQ(l.entries[i + 1].Comment, expected[i].second) << i;
  }
  EXPECT_EQ(l.entries[1].HeaderPos, 29 + 3 + 2);
  EXPECT_EQ(l.entries[1].EntryLength, 8 + 300);
}

}  // namespace
}  // namespace qeltest
