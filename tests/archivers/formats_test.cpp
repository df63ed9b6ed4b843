// The layouts SQZ.EXE, HYPER.EXE and LHA.EXE write, listed by the project's
// archive reader and, for LZH, by liblhasa.
#include <gtest/gtest.h>

#include <cstring>

#include "archivers/hyp/hyp_format.h"
#include "archivers/lzh/crc16.h"
#include "archivers/lzh/lh5_encoder.h"
#include "archivers/lzh/lzh_header.h"
#include "archivers/sqz/sqz_format.h"
#include "tests/archive/listing.h"
#include "tests/archivers/lh5_decode.h"

namespace qeltest {
namespace {

// Builds archives in memory from the block and header writers of the SQZ, HYP and LZH formats and
// has other code read them back. List runs the project's archive reader over the joined bytes, the
// formats' own parse functions take single blocks, and liblhasa gives a second opinion on LZH.
// Besides the round trips, the tests damage blocks and go past name limits, where a writer answers
// with an empty block. The value below is the packed date shared by the SQZ and HYP members.
constexpr uint32_t kTime = 0x5D965B88;

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
// Only a view: the string must outlive the span, so a temporary may be passed on only within the
// same expression.
std::span<const uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Adds nothing to ArchiveTest; the name gives these tests a suite of their own.
class FormatsTest : public ArchiveTest {};

TEST_F(FormatsTest, SqzBlocksListWithTheirPathsAndSizes) {
  using namespace qel::archivers::sqz;
  DirectoryHeader dir{"SUB\\Deep", dos::DosDateTime(kTime), dos::DosAttr(0x10)};
  // packedSize must be the length of "hello", or the reader would look for the next block in the
  // wrong place. The CRC is not that of the data: it is only carried through the header.
  FileHeader file{.name = "SUB\\Deep\\data.dbf",
                  .packedSize = 5,
                  .size = 5,
                  .time = dos::DosDateTime(kTime),
                  .attr = dos::DosAttr(0x21),
                  .crc32 = 77};
  FileHeader one{.name = "x", .packedSize = 1, .size = 1, .time = dos::DosDateTime(kTime)};
  // Each file block is directly followed by its data, the directory has none, and a zero byte ends
  // the archive.
  std::string archive = Text(ArchiveHeader()) + Text(DirectoryBlock(dir)) + Text(FileBlock(file)) +
                        "hello" + Text(FileBlock(one)) + "z" + std::string(1, '\0');
  Listing l = List("P.SQZ", archive);
  EXPECT_EQ(l.format, 15);
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.entries[0].EntryCode, 134);
  EXPECT_EQ(l.entries[0].Path, "SUB\\Deep");
  EXPECT_EQ(l.entries[1].EntryCode, 120);
  // The listing shows a file's path and name in capitals, while the directory entry above keeps
  // its case. The parse functions below return both as written.
  EXPECT_EQ(l.entries[1].Path, "SUB\\DEEP");
  EXPECT_EQ(l.entries[1].Name, "DATA.DBF");
  EXPECT_EQ(l.entries[1].OrigSize, 5);
  EXPECT_EQ(l.entries[1].DateTime.packed(), kTime);
  EXPECT_EQ(l.entries[1].Attr, 0x21);
  EXPECT_EQ(l.entries[2].Name, "X");  // a header length of 19: a one-byte name

  auto parsedDir = ParseDirectoryBlock(DirectoryBlock(dir));
  ASSERT_TRUE(parsedDir);
  EXPECT_EQ(parsedDir->path, dir.path);
  EXPECT_EQ(parsedDir->attr, dir.attr);
  auto parsed = ParseFileBlock(FileBlock(file));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, file.name);
  EXPECT_EQ(parsed->crc32, 77u);
  EXPECT_EQ(parsed->time, file.time);
}

TEST_F(FormatsTest, SqzCheckBytesCatchDamageAndOverlongNamesHaveNoBlock) {
  using namespace qel::archivers::sqz;
  std::vector<uint8_t> file = FileBlock({.name = "A.TXT", .size = 3, .crc32 = 1});
  std::vector<uint8_t> dir = DirectoryBlock({.path = "DIR"});
  // One flipped bit in any byte from the third on must be noticed. The first two bytes are left
  // out here, and the first three in the directory loop.
  for (std::size_t i = 2; i < file.size(); ++i) {
    std::vector<uint8_t> damaged = file;
    damaged[i] ^= 0x40;
    EXPECT_FALSE(ParseFileBlock(damaged)) << i;
  }
  for (std::size_t i = 3; i < dir.size(); ++i) {
    std::vector<uint8_t> damaged = dir;
    damaged[i] ^= 0x01;
    EXPECT_FALSE(ParseDirectoryBlock(damaged)) << i;
  }
  EXPECT_FALSE(ParseFileBlock(std::span(file).first(file.size() - 1)));
  // The longest name fills the header's length byte to 255, and two bytes of the block are not
  // counted in it. As a one-byte name gives 19, 237 bytes are left for a name.
  EXPECT_TRUE(FileBlock({.name = std::string(kNameMax, 'n')}).size() == 255 + 2);
  // One byte more cannot be expressed, and the writer returns an empty block, which a caller has
  // to check for before writing.
  EXPECT_TRUE(FileBlock({.name = std::string(kNameMax + 1, 'n')}).empty());
  EXPECT_TRUE(DirectoryBlock({.path = std::string(kPathMax + 1, 'd')}).empty());
  EXPECT_TRUE(IsArchiveHeader(ArchiveHeader()));
}

TEST_F(FormatsTest, HypMembersListWithTheirNames) {
  using namespace qel::archivers::hyp;
  MemberHeader file{.packedSize = 4,
                    .size = 4,
                    .time = dos::DosDateTime(kTime),
                    .crc32 = 9,
                    .attr = dos::DosAttr(0x20),
                    .name = "SUB\\File.txt"};
  MemberHeader dir{.time = dos::DosDateTime(kTime), .attr = dos::DosAttr(0x10), .name = "EMPTY"};
  // No archive header comes first: the file starts with its first member. The directory has a
  // packed size of 0 and so no data.
  std::string archive = Text(MemberBlock(file)) + "data" + Text(MemberBlock(dir));
  Listing l = List("P.HYP", archive);
  EXPECT_EQ(l.format, 9);
  ASSERT_EQ(l.entries.size(), 2u);
  EXPECT_EQ(l.entries[0].EntryCode, 190);
  // Unlike in the SQZ listing, the directory stays part of the name and the case is kept.
  EXPECT_EQ(l.entries[0].Name, "SUB\\File.txt");
  EXPECT_EQ(l.entries[0].OrigSize, 4);
  EXPECT_EQ(l.entries[0].Attr, 0x20);
  EXPECT_EQ(l.entries[1].Name, "EMPTY");
  EXPECT_EQ(l.entries[1].Attr, 0x10);

  std::vector<uint8_t> block = MemberBlock(file);
  auto parsed = ParseFixedPart(block);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->size, 4u);
  EXPECT_EQ(parsed->crc32, 9u);
  // The name's length sits in this single byte, which is why a name of 256 bytes below gets an
  // empty block.
  EXPECT_EQ(block[21], file.name.size());
  // Changing the case of a single byte near the start is enough for the block to be refused.
  block[2] = 'p';
  EXPECT_FALSE(ParseFixedPart(block));
  EXPECT_TRUE(MemberBlock({.name = std::string(256, 'n')}).empty());
}

// A level-2 member as LHA.EXE writes it: -lh5- data of our encoder.
std::string Lh5Member(const std::string& name, const std::string& directory,
                      const std::string& data, std::optional<uint16_t> mode) {
  std::vector<uint8_t> packed;
  qel::archivers::lzh::Lh5Encoder encoder;
  std::size_t at = 0;
  // The encoder pulls its input through the first function and hands packed bytes to the second.
  // `at` remembers how much was given; once all of it is, n is 0, which tells the encoder that the
  // input has ended.
  encoder.Encode(
      [&](std::span<uint8_t> b) -> int64_t {
        std::size_t n = std::min(b.size(), data.size() - at);
        std::memcpy(b.data(), data.data() + at, n);
        at += n;
        return static_cast<int64_t>(n);
      },
      [&](std::span<const uint8_t> b) {
        packed.insert(packed.end(), b.begin(), b.end());
        return true;
      });
  // Filled in after encoding, because the header stands before the data yet holds its packed size.
  // The CRC is taken over the unpacked data.
  qel::archivers::lzh::Level2Member m{.method = qel::archivers::lzh::kLh5Method,
                                      .packedSize = static_cast<uint32_t>(packed.size()),
                                      .size = static_cast<uint32_t>(data.size()),
                                      .unixTime = 1700000000,
                                      .attr = dos::DosAttr(0x21),
                                      .crc16 = qel::archivers::lzh::Crc16(0, Span(data)),
                                      .name = name,
                                      .directory = directory,
                                      .unixMode = mode};
  return Text(qel::archivers::lzh::Level2Header(m)) + Text(packed);
}

TEST_F(FormatsTest, LzhLevelTwoMembersReadByLhasaAndListed) {
  std::string text = SampleText(20000);
  qel::archivers::lzh::Level2Member dir{.method = qel::archivers::lzh::kDirectoryMethod,
                                        .unixTime = 1700000000,
                                        .attr = dos::DosAttr(0x10),
                                        .directory = "Docs\\Empty",
                                        .unixMode = 040755};
  // Three cases in one archive: a file with a directory and a Unix mode, a directory without data,
  // and a file with neither directory nor mode. The zero byte ends the archive.
  std::string archive = Lh5Member("ReadMe.txt", "Docs\\Sub", text, 0100640) +
                        Text(qel::archivers::lzh::Level2Header(dir)) +
                        Lh5Member("A.EXE", "", "MZ", std::nullopt) + std::string(1, '\0');

  std::vector<LhasaMember> members = LhasaMembers(archive);
  ASSERT_EQ(members.size(), 3u);
  // The directory given as "Docs\Sub" comes back from liblhasa with "/" and a closing separator;
  // the project's reader below shows it with "\".
  EXPECT_EQ(members[0].path, "Docs/Sub/");
  EXPECT_EQ(members[0].filename, "ReadMe.txt");
  EXPECT_EQ(members[0].level, 2u);
  EXPECT_EQ(members[0].unixPerms, 0100640u);
  EXPECT_EQ(members[0].timestamp, 1700000000u);
  EXPECT_TRUE(members[0].dataWhole);
  // Compared inside EXPECT_TRUE so that a failure does not print 20000 bytes twice.
  EXPECT_TRUE(members[0].data == text);
  EXPECT_EQ(members[1].method, "-lhd-");
  EXPECT_EQ(members[1].path, "Docs/Empty/");
  EXPECT_EQ(members[2].path, "");
  EXPECT_EQ(members[2].filename, "A.EXE");
  // A member written without a mode must come back without one, not with a mode of 0.
  EXPECT_FALSE(members[2].unixPerms);
  EXPECT_EQ(members[2].data, "MZ");

  Listing l = List("P.LZH", archive);
  EXPECT_EQ(l.format, 4);
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.entries[0].EntryCode, 207);
  EXPECT_EQ(l.entries[0].Name, "ReadMe.txt");
  EXPECT_EQ(l.entries[0].Path, "Docs\\Sub\\");
  EXPECT_EQ(l.entries[0].OrigSize, 20000);
  EXPECT_EQ(l.entries[0].Attr, 0x21);
  EXPECT_EQ(l.entries[1].EntryCode, 249);
  EXPECT_EQ(l.entries[2].Name, "A.EXE");
  EXPECT_EQ(l.entries[2].Path, "");

  std::vector<uint8_t> header =
      qel::archivers::lzh::Level2Header({.attr = dos::DosAttr(0x23), .name = "x"});
  EXPECT_EQ(qel::archivers::lzh::RawHeaderAttribute(header.data(), header.size()),
            dos::DosAttr(0x23));
}

TEST_F(FormatsTest, LzhHeadersNeverStartWithAZeroByte) {
  // A header starts with its 16-bit size, low byte first, and a zero first byte means the end of
  // the archive. A size of 512 would begin with 0, so the writer has to avoid multiples of 256.
  // 599 successive name lengths pass such sizes more than once.
  for (std::size_t n = 1; n < 600; ++n) {
    std::vector<uint8_t> h = qel::archivers::lzh::Level2Header({.name = std::string(n, 'n')});
    ASSERT_NE(h[0], 0) << n;
    ASSERT_EQ(h[0] | (h[1] << 8), static_cast<int>(h.size()));
    std::vector<LhasaMember> m = LhasaMembers(Text(h) + std::string(1, '\0'));
    ASSERT_EQ(m.size(), 1u) << n;
    // Whatever the writer does to avoid such a size must not lengthen the name.
    EXPECT_EQ(m[0].filename.size(), n);
  }
}

}  // namespace
}  // namespace qeltest
