// LzhReader: members and their data through liblhasa, and damage told
// apart from the end of the archive.
#include "archivers/lzh/lzh_reader.h"

#include <gtest/gtest.h>

#include "archivers/lzh/crc16.h"
#include "archivers/lzh/lzh_header.h"
#include "platform/dos_files.h"
#include "tests/archivers/lh5_decode.h"
#include "tests/testkit/temp_machine.h"

namespace qeltest {
namespace {

using qel::archivers::lzh::LzhMemberInfo;
using qel::archivers::lzh::LzhStep;

// Builds a level-2 header with the bare data behind it. Both sizes are the data's, as nothing is
// packed. No closing zero byte is added: callers join members first and append it themselves. The
// mode 0100751 is a regular file's type bits with permissions 0751, and the reader is expected to
// give back just the latter.
std::string StoredMember(const std::string& name, const std::string& directory,
                         const std::string& data, uint8_t attr = 0x20) {
  qel::archivers::lzh::Level2Member m{
      .packedSize = static_cast<uint32_t>(data.size()),
      .size = static_cast<uint32_t>(data.size()),
      .unixTime = 1700000000,
      .attr = dos::DosAttr(attr),
      .crc16 = qel::archivers::lzh::Crc16(
          0, std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size())),
      .name = name,
      .directory = directory,
      .unixMode = 0100751};
  std::vector<uint8_t> h = qel::archivers::lzh::Level2Header(m);
  return std::string(h.begin(), h.end()) + data;
}

// The three vectors run in step, one entry for each member; last is the step that ended the walk,
// either the end or damage.
struct Walk {
  std::vector<LzhMemberInfo> members;
  std::vector<std::string> data;
  std::vector<bool> whole;
  LzhStep last = LzhStep::kEnd;
};

class LzhReaderTest : public ::testing::Test {
 protected:
  Walk Read(const std::string& archive) {
    machine_.WriteFile("A.LZH", archive);
    auto handle = dos::Files().Open("C:\\A.LZH", dos::kOpenRead);
    EXPECT_TRUE(handle.ok());
    qel::ByteSource source;
    EXPECT_TRUE(source.Attach(handle.value));
    Walk walk;
    {
      qel::archivers::lzh::LzhReader reader(source);
      LzhMemberInfo m;
      // Members read before the damage are kept, so a test can check both them and the way the
      // walk ended.
      while ((walk.last = reader.Next(m)) == LzhStep::kMember) {
        std::string data;
        uint8_t buffer[1000];
        while (std::size_t got = reader.ReadData(buffer)) data.append(buffer, buffer + got);
        walk.members.push_back(m);
        walk.data.push_back(data);
        // Asked after ReadData has given 0: length and CRC can be judged only once the data has
        // been read to its end.
        walk.whole.push_back(reader.DataWhole());
      }
    }
    // The block above has already ended the reader, which was built on this source.
    source.Close();
    return walk;
  }

  TempMachine machine_;
};

TEST_F(LzhReaderTest, MembersComeWithDosNamesAndTheirData) {
  // 0x21 is the read-only bit with the archive bit. The second member has a directory, which must
  // come back joined to the name by a backslash.
  std::string archive = StoredMember("a.txt", "", "alpha", 0x21) +
                        StoredMember("B.Dat", "Sub\\Deep", "beta") + std::string(1, '\0');
  Walk w = Read(archive);
  EXPECT_EQ(w.last, LzhStep::kEnd);
  ASSERT_EQ(w.members.size(), 2u);
  EXPECT_EQ(w.members[0].name, "a.txt");
  EXPECT_EQ(w.members[0].attr, dos::DosAttr(0x21));
  EXPECT_EQ(w.members[0].permissions, 0751);
  EXPECT_EQ(w.members[0].time, dos::DosTimeFromUnixTime(1700000000));
  EXPECT_EQ(w.members[1].name, "Sub\\Deep\\B.Dat");
  EXPECT_EQ(w.data[1], "beta");
  EXPECT_TRUE(w.whole[0] && w.whole[1]);
  // Without the closing zero byte the archive ends with the file.
  EXPECT_EQ(Read(archive.substr(0, archive.size() - 1)).last, LzhStep::kEnd);
}

TEST_F(LzhReaderTest, DamageIsNotTheEnd) {
  std::string first = StoredMember("a.txt", "", std::string(500, 'a'));
  std::string second = StoredMember("b.txt", "", std::string(300, 'b'));
  std::string archive = first + second + std::string(1, '\0');

  // Twenty bytes end inside the fixed part of a level-2 header, so the second member cannot be
  // listed, while the first still is.
  Walk headerCut = Read(first + second.substr(0, 20));
  EXPECT_EQ(headerCut.last, LzhStep::kDamaged);
  EXPECT_EQ(headerCut.members.size(), 1u);

  // Drops the closing zero and the last 10 of the 300 data bytes. The header is complete, so the
  // member is listed, but not as whole.
  Walk dataCut = Read(archive.substr(0, first.size() + second.size() - 10));
  ASSERT_EQ(dataCut.members.size(), 2u);
  EXPECT_FALSE(dataCut.whole[1]);

  std::string flipped = archive;
  // Flips one bit five bytes before the end of the first member's data. No size changes, so the
  // second header is still found in its place and its member stays whole.
  flipped[first.size() - 5] ^= 0x01;
  Walk badCrc = Read(flipped);
  ASSERT_EQ(badCrc.members.size(), 2u);
  EXPECT_FALSE(badCrc.whole[0]);
  EXPECT_TRUE(badCrc.whole[1]);

  // The closing zero has to go first; with it in place the archive would end before the junk was
  // looked at.
  Walk garbage = Read(archive.substr(0, archive.size() - 1) + "junk after the members");
  EXPECT_EQ(garbage.last, LzhStep::kDamaged);
}

}  // namespace
}  // namespace qeltest
