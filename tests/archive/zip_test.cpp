#include <gtest/gtest.h>

#include "tests/archive/listing.h"
#include "tests/archive/samples.h"

namespace qeltest {
namespace {

class ZipTest : public ArchiveTest {};

TEST_F(ZipTest, ListsLocalHeadersThenCentralDirectoryThenEndRecord) {
  std::string zip =
      Zip({{"README.TXT", "hello", 8}, {"docs/", ""}, {"docs/guide.doc", "text"}}, "the comment");
  Listing l = List("A.ZIP", zip);
  ASSERT_TRUE(Listed(l, 2, 7));
  const std::vector<std::tuple<int, std::string, std::string, int>> expected = {
      {58, "", "README.TXT", 5},
      {50, "DOCS\\", "", 0},
      {50, "DOCS\\", "GUIDE.DOC", 4},
      {88, "", "README.TXT", 5},
      {80, "DOCS\\", "", 0},
      {80, "DOCS\\", "GUIDE.DOC", 4},
      {99, "", "", 0}};
  int32_t position = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const qel::ArcEntry& e = l.entries[i];
    auto [code, path, name, size] = expected[i];
    EXPECT_EQ(e.EntryCode, code) << i;
    EXPECT_EQ(e.Path, path) << i;
    EXPECT_EQ(e.Name, name) << i;
    EXPECT_EQ(e.OrigSize, size) << i;
    EXPECT_EQ(e.PackedSize, size) << i;
    EXPECT_EQ(e.HeaderPos, position) << i;
    position += e.EntryLength;
  }
  EXPECT_EQ(position, static_cast<int32_t>(zip.size()));
  EXPECT_EQ(l.entries[0].DateTime.packed(), kSampleDosTime);
  EXPECT_EQ(l.entries[3].Attr, 0x20);
  EXPECT_EQ(l.entries[6].Comment, "the comment");
  EXPECT_EQ(l.entries[6].DateTime.packed(), 0u);
}

TEST_F(ZipTest, WithoutCentralOnlyLocalHeadersAreListed) {
  qel::ArcZipCentral = false;
  Listing l = List("A.ZIP", Zip({{"A.TXT", "a"}, {"B.TXT", "b"}}));
  ASSERT_EQ(l.entries.size(), 2u);
  EXPECT_EQ(l.entries[1].Name, "B.TXT");
}

TEST_F(ZipTest, KeepsFirst255BytesOfLongFieldsAndFindsTheNextHeader) {
  std::string longName = std::string(250, 'd') + "/" + std::string(20, 'n');
  std::string extra(300, 'x');
  std::string comment(300, 'c');
  Listing l =
      List("A.ZIP", Zip({{longName, "abc", 0, extra, comment}, {"NEXT.TXT", "n"}}, comment));
  ASSERT_EQ(l.entries.size(), 5u);
  // The split sees only the first 255 bytes: 250 d's, the slash, four n's.
  EXPECT_EQ(l.entries[0].Name, "NNNN");
  EXPECT_EQ(l.entries[0].Path.size(), 80u);
  EXPECT_EQ(l.entries[0].ExtraField.size(), 255u);
  EXPECT_EQ(l.entries[1].Name, "NEXT.TXT");
  EXPECT_EQ(l.entries[2].Comment.size(), 255u);
  EXPECT_EQ(l.entries[4].Comment, std::string(255, 'c'));
}

TEST_F(ZipTest, CodesFollowMethodAndVolumeLabel) {
  Listing l = List("A.ZIP", Zip({{"A", "a", 9}, {"LABEL", "", 0, "", "", 0x08}}));
  ASSERT_EQ(l.entries.size(), 5u);
  EXPECT_EQ(l.entries[0].EntryCode, 59);
  EXPECT_EQ(l.entries[2].EntryCode, 89);
  EXPECT_EQ(l.entries[3].EntryCode, 98);
  EXPECT_EQ(l.entries[3].Attr, 0x08);
}

TEST_F(ZipTest, DataDescriptorSizesEndTheWalkAfterTheFirstEntry) {
  std::string zip = Zip({{"A.TXT", "some data"}, {"B.TXT", "b"}});
  zip.replace(18, 4, std::string(4, '\0'));  // compressed size left to a descriptor
  Listing l = List("A.ZIP", zip);
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.entries[0].Name, "A.TXT");
}

TEST_F(ZipTest, ANegativeSizeEndsTheWalkInsteadOfSteppingBack) {
  std::string zip = Zip({{"A.TXT", "a"}, {"B.TXT", "b"}});
  zip.replace(18, 4, "\xC0\xFF\xFF\xFF");  // -64
  Listing l = List("A.ZIP", zip);
  EXPECT_TRUE(l.opened);
  EXPECT_TRUE(l.entries.empty());
}

}  // namespace
}  // namespace qeltest
