#include <gtest/gtest.h>

#include "archive/arc_time.h"
#include "tests/archive/listing.h"
#include "tests/archive/samples.h"

namespace qeltest {
namespace {

class LzhTest : public ArchiveTest {};

TEST_F(LzhTest, LevelsZeroAndOneSplitTheStoredName) {
  for (int level : {0, 1}) {
    std::string lzh =
        Lzh({{.level = level, .name = "a.txt", .data = "abc"},
             {.level = level, .method = "-lh5-", .name = "docs\\ReadMe.txt", .data = "zz"}});
    Listing l = List("X.LZH", lzh);
    ASSERT_EQ(l.entries.size(), 2u) << level;
    EXPECT_EQ(l.format, 4);
    EXPECT_EQ(l.entries[0].EntryCode, 200);
    EXPECT_EQ(l.entries[0].Name, "A.TXT");
    EXPECT_EQ(l.entries[0].Path, "");
    EXPECT_EQ(l.entries[0].DateTime.packed(), kSampleDosTime);
    EXPECT_EQ(l.entries[0].Attr, 0x20);
    EXPECT_EQ(l.entries[1].EntryCode, 207);
    EXPECT_EQ(l.entries[1].Name, "README.TXT");
    EXPECT_EQ(l.entries[1].Path, "DOCS\\");
    EXPECT_EQ(l.entries[1].OrigSize, 2);
    EXPECT_EQ(l.entries[1].HeaderPos + l.entries[1].EntryLength,
              static_cast<int32_t>(lzh.size()) - 1);
  }
}

// LHA writers keep a level-1 directory in an extended header, and directory
// entries have an empty base name.
TEST_F(LzhTest, LevelOneDirectoryComesFromItsExtendedHeader) {
  Listing l = List("X.LZH",
                   Lzh({{.level = 1, .name = "A.TXT", .data = "a"},
                        {.level = 1, .method = "-lhd-", .directory = "docs\xFF"},
                        {.level = 1, .name = "ReadMe.txt", .directory = "docs\xFF", .data = "x"}}));
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.entries[0].Path, "");
  EXPECT_EQ(l.entries[1].EntryCode, 249);
  EXPECT_EQ(l.entries[1].Name, "");
  EXPECT_EQ(l.entries[1].Path, "DOCS\\");
  EXPECT_EQ(l.entries[2].Name, "README.TXT");
  EXPECT_EQ(l.entries[2].Path, "DOCS\\");
}

// Level 3 (LHA for OS/2): 32-bit sizes for the header and each extended
// header; name, directory and a Unix time as level 2 has them.
TEST_F(LzhTest, LevelThreeHeadersAreWalked) {
  options_.Zone = qel::ParseTimeZone("GMT0");
  std::string lzh = Lzh({{.level = 3, .name = "Long Name.txt", .data = "abc", .time = 315532800},
                         {.level = 3, .method = "-lhd-", .directory = "docs\xFFsub\xFF"},
                         {.level = 3, .name = "b.txt", .directory = "docs\xFF", .data = "zz"}});
  Listing l = List("X.LZH", lzh);
  ASSERT_TRUE(Listed(l, 4, 3));
  EXPECT_TRUE(l.whole);
  EXPECT_EQ(l.entries[0].Name, "Long Name.tx");
  EXPECT_EQ(l.entries[0].OrigSize, 3);
  EXPECT_EQ(l.entries[0].DateTime.packed(), 0x00210000u);  // 1980-01-01 00:00 in GMT
  EXPECT_EQ(l.entries[1].Kind, qel::ArcMemberKind::kDirectory);
  EXPECT_EQ(l.entries[1].Path, "docs\\sub\\");
  EXPECT_EQ(l.entries[2].Name, "b.txt");
  EXPECT_EQ(l.entries[2].Path, "docs\\");
  EXPECT_EQ(l.entries[2].HeaderPos + l.entries[2].EntryLength,
            static_cast<int32_t>(lzh.size()) - 1);
}

// What lhasa reads, the detection takes too: a first entry that is a
// directory, a link or a long name (whose header checksum then vouches for
// it), and PMarc's -pm?- members.
TEST_F(LzhTest, FirstEntriesThatAreNoDosFiles) {
  const std::pair<std::string, qel::ArcMemberKind> cases[] = {
      {"DOCS\\", qel::ArcMemberKind::kDirectory},
      {"bin\\sh|dash", qel::ArcMemberKind::kLink},
      {"A Long Name, with [brackets].text", qel::ArcMemberKind::kFile}};
  for (const auto& [name, kind] : cases) {
    std::string method = kind == qel::ArcMemberKind::kFile ? "-pm2-" : "-lhd-";
    std::string lzh = Lzh(
        {{.level = 0, .method = method, .name = name}, {.level = 0, .name = "B.TXT", .data = "b"}});
    Listing l = List("X.PMA", lzh);
    ASSERT_TRUE(Listed(l, 4, 2)) << name;
    EXPECT_EQ(l.entries[0].Kind, kind) << name;
    // With a checksum that does not match, the scan passes it by for the
    // next header that is sound.
    lzh[1] = static_cast<char>(lzh[1] + 1);
    Listing bad = List("X.LZH", lzh);
    ASSERT_TRUE(Listed(bad, 4, 1)) << name;
    EXPECT_EQ(bad.entries[0].Name, "B.TXT") << name;
  }
}

// LHa for UNIX (and LHA.EXE) split a link's "name|target" at its last
// separator, which may lie in the target: the mark is in the directory.
TEST_F(LzhTest, ALinkWhoseTargetHasADirectoryIsALink) {
  for (int level : {0, 2}) {
    std::string lzh =
        Lzh({{.level = level, .name = "B.TXT", .data = "b"},
             {.level = level, .method = "-lhd-", .name = "lib\\libc.so|..\\lib64\\libc.so"}});
    Listing l = List("X.LZH", lzh);
    ASSERT_TRUE(Listed(l, 4, 2)) << level;
    EXPECT_EQ(l.entries[1].Kind, qel::ArcMemberKind::kLink) << level;
  }
}

TEST_F(LzhTest, LevelTwoFindsNameAndDirectoryByType) {
  struct Case {
    bool crcFirst;
    std::string directory;
    std::string path;
  } cases[] = {{true, "docs\xFFsub\xFF", "docs\\sub\\"},
               {false, "docs", "docs"},
               {true, "", ""},
               {false, "A\xFF", "A\\"}};
  for (const Case& c : cases) {
    Listing l = List("X.LZH", Lzh({{.level = 2,
                                    .name = "MixedCase.Txt",
                                    .directory = c.directory,
                                    .data = "abc",
                                    .time = 315532800 + 28800 + 3600,
                                    .crcHeaderFirst = c.crcFirst}}));
    ASSERT_EQ(l.entries.size(), 1u) << c.path;
    EXPECT_EQ(l.entries[0].Name, "MixedCase.Tx");
    EXPECT_EQ(l.entries[0].Path, c.path);
    EXPECT_EQ(l.entries[0].DateTime.packed(), 0x00210000u);  // 1980-01-01 00:00 local
  }
}

TEST_F(LzhTest, LevelTwoHeaderIsSteppedByItsFullSize) {
  LzhMember big{
      .level = 2, .name = "BIG.TXT", .directory = std::string(300, 'd') + "\xFF", .data = "a"};
  std::string lzh = Lzh({big, {.level = 2, .name = "NEXT.TXT", .data = "b"}});
  Listing l = List("X.LZH", lzh);
  ASSERT_EQ(l.entries.size(), 2u);
  EXPECT_GE(l.entries[0].EntryLength, 256 + 1);
  EXPECT_EQ(l.entries[0].Name, "BIG.TXT");
  EXPECT_EQ(l.entries[1].Name, "NEXT.TXT");
}

// The code follows the method id; what the member is, and whether the
// free-space check counts it, follows what LHA.EXE unpacks.
TEST_F(LzhTest, MethodIdSelectsTheEntryCodeAndTheKind) {
  using Kind = qel::ArcMemberKind;
  using Space = qel::ArcSpace;
  const std::tuple<const char*, int, Kind, Space> cases[] = {
      {"-lh0-", 200, Kind::kFile, Space::kItsSize},
      {"-lh1-", 201, Kind::kFile, Space::kItsSize},
      {"-lh2-", 204, Kind::kFile, Space::kItsSize},
      {"-lh3-", 205, Kind::kFile, Space::kItsSize},
      {"-lh4-", 206, Kind::kFile, Space::kItsSize},
      {"-lh5-", 207, Kind::kFile, Space::kItsSize},
      {"-lh6-", 249, Kind::kFile, Space::kItsSize},
      {"-lh7-", 249, Kind::kFile, Space::kItsSize},
      {"-lz4-", 202, Kind::kFile, Space::kItsSize},
      {"-lz5-", 203, Kind::kFile, Space::kItsSize},
      {"-lzs-", 249, Kind::kFile, Space::kItsSize},
      {"-pm0-", 249, Kind::kFile, Space::kItsSize},
      {"-pm2-", 249, Kind::kFile, Space::kItsSize},
      {"-lh9-", 249, Kind::kFile, Space::kNothing},
      {"-lhx-", 249, Kind::kFile, Space::kNothing},
      {"-lz2-", 232, Kind::kFile, Space::kNothing},
      {"-lhd-", 249, Kind::kDirectory, Space::kNothing}};
  for (auto [method, code, kind, space] : cases) {
    std::string lzh = Lzh({{.level = 0, .name = "A.TXT", .data = "abc"},
                           {.level = 0, .method = method, .name = "B.TXT", .data = "b"}});
    Listing l = List("X.LZH", lzh);
    ASSERT_TRUE(l.opened) << method;
    ASSERT_EQ(l.entries.size(), 2u) << method;
    EXPECT_EQ(l.entries[1].EntryCode, code) << method;
    EXPECT_EQ(l.entries[1].Kind, kind) << method;
    EXPECT_EQ(l.entries[1].Space, space) << method;
    EXPECT_TRUE(l.whole) << method;
  }
  // "-xy0-" is no method: the walk stops there, short of the archive's end.
  Listing l = List("X.LZH", Lzh({{.level = 0, .name = "A.TXT", .data = "abc"},
                                 {.level = 0, .method = "-xy0-", .name = "B.TXT"}}));
  EXPECT_EQ(l.entries.size(), 1u);
  EXPECT_FALSE(l.whole);
}

}  // namespace
}  // namespace qeltest
