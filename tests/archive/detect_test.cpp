#include <gtest/gtest.h>

#include "tests/archive/listing.h"
#include "tests/archive/samples.h"

namespace qeltest {
namespace {

class DetectTest : public ArchiveTest {};

const std::string kZip = Zip({{"A.TXT", "abc"}});

TEST_F(DetectTest, TheBytesDecideWhateverTheListedExtension) {
  for (const char* name : {"X.ARJ", "X.ARC", "X.PAK", "X.PKA", "X.LZH", "X.LZS", "X.ZOO", "X.MD",
                           "X.HYP", "X.SQZ", "x.zip"}) {
    Listing l = List(name, kZip);
    EXPECT_TRUE(l.opened) << name;
    EXPECT_EQ(l.format, 2) << name;
  }
  EXPECT_FALSE(List("X.TXT", kZip).opened);
  EXPECT_FALSE(List("ZIP", kZip).opened);
  machine_.WriteFile("D.ZIP/Y", kZip);  // the dot belongs to a directory
  EXPECT_FALSE(qel::ArcOpen("C:\\D.ZIP\\Y"));
  qel::ArcAnyExt = true;
  EXPECT_TRUE(List("X.TXT", kZip).opened);
  EXPECT_TRUE(List("NOEXT", kZip).opened);
}

TEST_F(DetectTest, OnlyTheFirst79CharactersOfThePathCount) {
  std::string name = std::string(72, 'N') + ".ZIP";  // "C:\\" and the name make 79
  machine_.WriteFile(name, kZip);
  EXPECT_TRUE(qel::ArcOpen("C:\\" + name + "IGNORED.TXT"));
  EXPECT_EQ(qel::ArcFormat(), 2);
  qel::ArcClose();
  EXPECT_EQ(qel::ArcFormat(), 0);
}

TEST_F(DetectTest, ProgramsNeedTheSfxOptionAndItsSevenBlocks) {
  auto at = [](std::size_t offset) { return std::string(offset, '\xCC') + kZip; };
  EXPECT_FALSE(List("X.EXE", at(0)).opened);
  EXPECT_FALSE(List("X.COM", at(0)).opened);
  EXPECT_TRUE(List("X.ZIP", at(4096)).opened);  // the last position of block 0
  EXPECT_FALSE(List("X.ZIP", at(4097)).opened);
  qel::ArcScanSfx = true;
  for (std::size_t offset : {0, 4097, 6 * 4096 + 4096}) {
    Listing l = List("X.EXE", at(offset));
    ASSERT_TRUE(l.opened) << offset;
    ASSERT_FALSE(l.entries.empty());
    EXPECT_EQ(l.entries[0].HeaderPos, static_cast<int32_t>(offset));
  }
  EXPECT_FALSE(List("X.EXE", at(6 * 4096 + 4097)).opened);
}

TEST_F(DetectTest, SignatureTableOrderDecidesAtOnePosition) {
  // ZOO's tag at offset 20 is tested before the ZIP signature at 0.
  std::string zooAndZip = kZip;
  zooAndZip.replace(20, 4, "\xDC\xA7\xC4\xFD");
  EXPECT_EQ(List("X.ZIP", zooAndZip).format, 3);
  // An LZH header whose size byte is 1A is LZH, not ARC.
  std::string lzh = Lzh({{.level = 0, .name = "ABCD.TXT", .data = "x"}});
  ASSERT_EQ(lzh[0], '\x1E');
  lzh[0] = '\x1A';
  lzh[1] = 5;
  EXPECT_EQ(List("X.ARC", lzh).format, 4);
  // The earliest position wins: ARJ at 0 before ZIP later on.
  ArjFile main{.name = "X.ARJ", .fileType = 2};
  EXPECT_EQ(List("X.ZIP", Arj(main, {}) + kZip).format, 8);
}

TEST_F(DetectTest, ZooAndMdOnlyAtTheStart) {
  std::string md = MdHeader("A.TXT", "", 0, "abc");
  EXPECT_EQ(List("X.MD", md).format, 6);
  EXPECT_FALSE(List("X.MD", "x" + md).opened);
  std::string zoo = Zoo({{.name = "A"}});
  EXPECT_EQ(List("X.ZOO", zoo).format, 3);
  EXPECT_FALSE(List("X.ZOO", "x" + zoo).opened);
}

TEST_F(DetectTest, ShortFilesAndEmptyZip) {
  std::string emptyZip = Zip({});
  ASSERT_EQ(emptyZip.size(), 22u);
  EXPECT_FALSE(List("X.ZIP", emptyZip).opened);
  EXPECT_FALSE(List("X.ZIP", kZip.substr(0, 25)).opened);
  Listing withComment = List("X.ZIP", Zip({}, "four"));
  ASSERT_TRUE(withComment.opened);
  ASSERT_EQ(withComment.entries.size(), 1u);
  EXPECT_EQ(withComment.entries[0].EntryCode, 99);
  EXPECT_EQ(withComment.entries[0].Comment, "four");
  EXPECT_FALSE(List("MISSING.ZIP", "").opened);
  EXPECT_FALSE(qel::ArcOpen("C:\\NOWHERE\\X.ZIP"));
}

TEST_F(DetectTest, PicturesAreRecognisedAndListNothing) {
  const std::tuple<const char*, std::string, int> cases[] = {
      {"A.GIF", "GIF87a" + std::string(100, 'p'), 10},
      {"B.GIF", "gif89a" + std::string(100, 'p'), 10},
      {"C.GIF", "GIF89a" + std::string(50, 'p') + "GIFLITE" + std::string(50, 'p'), 11},
      {"D.GIF", "GIF89a" + std::string(90, 'p'), 0},
      {"E.GIF", "GIF90a" + std::string(100, 'p'), 0},
      {"F.JPG", "anything", 12},
      {"G.JPG", "", 12}};
  for (const auto& [name, bytes, format] : cases) {
    Listing l = List(name, bytes);
    EXPECT_EQ(l.opened, format != 0) << name;
    EXPECT_EQ(l.format, format) << name;
    EXPECT_TRUE(l.entries.empty()) << name;
  }
}

TEST_F(DetectTest, DwcAndLbrOpenWhateverTheyHold) {
  for (const char* name : {"X.DWC", "X.LBR"}) {
    Listing l = List(name, "not an archive at all");
    EXPECT_TRUE(l.opened) << name;
    EXPECT_TRUE(l.entries.empty()) << name;
  }
  EXPECT_EQ(qel::ArcFormat(), 0);
}

// Each of the four options is put back, whatever it was, by the guard of
// the scope that changed it: the ZIP sample lists alike before and after.
TEST_F(DetectTest, AnOptionsGuardPutsEveryOptionBack) {
  auto options = [] {
    return std::vector<bool>{qel::ArcScanSfx, qel::ArcAnyExt, qel::ArcNoLbr, qel::ArcZipCentral};
  };
  for (bool value : {true, false}) {
    qel::ArcScanSfx = qel::ArcAnyExt = qel::ArcNoLbr = qel::ArcZipCentral = value;
    const std::vector<bool> before = options();
    const std::size_t listed = List("X.ZIP", kZip).entries.size();
    {
      qel::ArcOptionsGuard guard;
      qel::ArcScanSfx = qel::ArcAnyExt = qel::ArcNoLbr = qel::ArcZipCentral = !value;
      {
        qel::ArcOptionsGuard inner;
        qel::ArcZipCentral = value;
      }
      EXPECT_EQ(options(), std::vector<bool>(4, !value));
    }
    EXPECT_EQ(options(), before);
    EXPECT_EQ(List("X.ZIP", kZip).entries.size(), listed);
  }
}

}  // namespace
}  // namespace qeltest
