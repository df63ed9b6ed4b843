#include <gtest/gtest.h>

#include "tests/archive/listing.h"
#include "tests/archive/samples.h"

namespace qeltest {
namespace {

class ZooTest : public ArchiveTest {};

TEST_F(ZooTest, FollowsTheChainWithDeletedEntriesLongNamesAndComments) {
  Listing l =
      List("X.ZOO", Zoo({{.name = "a.txt", .data = "abc"},
                         {.name = "LONGFI~1.TXT",
                          .data = "bb",
                          .method = 2,
                          .longName = "LongFileName.Text",
                          .directory = "docs",
                          .comment = std::string(300, 'r')},
                         {.name = "GONE.TXT", .data = "c", .deleted = true},
                         {.name = "X", .longName = "x", .directory = "/usr/src/", .systemId = 1}}));
  ASSERT_TRUE(Listed(l, 3, 4));
  EXPECT_EQ(l.entries[0].EntryCode, 100);
  EXPECT_EQ(l.entries[0].Name, "A.TXT");
  EXPECT_EQ(l.entries[0].HeaderPos, 34);
  EXPECT_EQ(l.entries[0].DateTime.packed(), kSampleDosTime);
  EXPECT_EQ(l.entries[1].EntryCode, 102);
  EXPECT_EQ(l.entries[1].Name, "LONGFILENAME");
  EXPECT_EQ(l.entries[1].Path, "DOCS/");
  EXPECT_EQ(l.entries[1].Comment, std::string(255, 'r'));
  EXPECT_EQ(l.entries[2].EntryCode, 110);
  EXPECT_EQ(l.entries[3].Path, "/USR/SRC/");
  for (const qel::ArcEntry& e : l.entries) EXPECT_GT(e.EntryLength, 0);
}

TEST_F(ZooTest, ShortVariablePartKeepsTheShortName) {
  std::string zoo =
      Zoo({{.name = "SHORT.TXT", .longName = "a much longer name", .directory = "dir"}});
  // Announce more variable bytes than the file holds after the last entry.
  std::size_t entry = 34;
  zoo[entry + 51] = '\x7F';
  zoo[entry + 52] = 0;
  zoo.resize(zoo.size() - 60);
  Listing l = List("X.ZOO", zoo);
  ASSERT_GE(l.entries.size(), 1u);
  EXPECT_EQ(l.entries[0].Name, "SHORT.TXT");
  EXPECT_EQ(l.entries[0].Path, "");
}

// Each next pointer must lie after its entry, or the chain would never end.
TEST_F(ZooTest, ChainPointingBackEndsTheWalk) {
  std::string zoo = Zoo({{.name = "A", .data = "a"}, {.name = "B", .data = "b"}, {.name = "C"}});
  Listing sound = List("X.ZOO", zoo);
  ASSERT_EQ(sound.entries.size(), 3u);
  for (int32_t target : {34, static_cast<int32_t>(sound.entries[1].HeaderPos)}) {
    std::string looped = zoo;
    std::size_t next = static_cast<std::size_t>(sound.entries[1].HeaderPos) + 6;
    for (int i = 0; i < 4; ++i) looped[next + i] = static_cast<char>(target >> (8 * i));
    Listing l = List("X.ZOO", looped);
    EXPECT_TRUE(l.ended);
    EXPECT_EQ(l.entries.size(), 1u) << target;
  }
}

}  // namespace
}  // namespace qeltest
