// LHA.EXE against lhasa and jlha, made and run at test time, and against
// damaged and hostile archives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

#include "archivers/lzh/crc16.h"
#include "archivers/lzh/lzh_engine.h"
#include "archivers/lzh/lzh_header.h"
#include "tests/archive/programs.h"
#include "tests/archivers/archiver_machine.h"
#include "tests/archivers/lh5_decode.h"

namespace qeltest {
namespace {

namespace lzh = qel::archivers::lzh;

// The results expected of LHA.EXE when it must not succeed: a name was refused, the archive is
// damaged, it ends too early, or data fails its CRC.
constexpr int kRefused = 1, kDamaged = 5, kCutShort = 6, kBadCheck = 7;

uint16_t Crc16Of(const std::string& data) {
  return lzh::Crc16(0, {reinterpret_cast<const uint8_t*>(data.data()), data.size()});
}

// A level-0 member stored as it stands: names no real archiver would write.
std::string Level0Member(const std::string& name, const std::string& data) {
  // Holds the header from the method name on. The size and checksum bytes in front of it cover
  // what follows them, so they can be worked out only when the rest is complete.
  std::string base = "-lh0-";
  auto put32 = [&base](uint32_t v) {
    // Low byte first: 300, which is 0x12C, becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) base += static_cast<char>(v >> (8 * i));
  };
  put32(static_cast<uint32_t>(data.size()));
  put32(static_cast<uint32_t>(data.size()));
  put32(SampleTime().packed());
  // The DOS attribute, here the archive bit, and after it the header level, 0.
  base += '\x20';
  base += '\0';
  // One byte holds the name's length and another the header's. The header is 22 bytes plus the
  // name, so names may have up to 233 characters; the 10 of "/slash.txt" give 32.
  base += static_cast<char>(name.size());
  base += name;
  uint16_t crc = Crc16Of(data);
  base += static_cast<char>(crc & 0xFF);
  base += static_cast<char>(crc >> 8);
  unsigned sum = 0;
  for (char c : base) sum += static_cast<unsigned char>(c);
  return std::string(1, static_cast<char>(base.size())) + static_cast<char>(sum & 0xFF) + base +
         data;
}

// Writes the CRC of a changed level-2 header into its CRC extended header.
void FitHeaderCrc(std::string& archive, std::size_t header) {
  // Gives the byte unsigned; a plain char of 0x80 or more could turn negative and spoil the
  // two-byte values put together below.
  auto at = [&](std::size_t i) { return static_cast<uint8_t>(archive[header + i]); };
  std::size_t total = at(0) | (at(1) << 8);
  std::size_t crcAt = 0;
  // The chain of extended headers starts after 24 fixed bytes. Each has a two-byte size that
  // counts itself, a type byte and then its data; type 0 carries the header CRC. The bound keeps
  // the three bytes read here inside the header.
  for (std::size_t ext = 24; ext + 3 <= total;) {
    std::size_t size = at(ext) | (at(ext + 1) << 8);
    // A size of 0 closes the chain. Stopping at anything below 3 also keeps the walk from standing
    // still.
    if (size < 3) break;
    if (at(ext + 2) == 0) crcAt = ext + 3;
    ext += size;
  }
  ASSERT_NE(crcAt, 0u);
  // The CRC is taken over the entire header with its own field as zero, so the old value must be
  // cleared before the sum is made.
  archive[header + crcAt] = archive[header + crcAt + 1] = 0;
  uint16_t crc = Crc16Of(archive.substr(header, total));
  archive[header + crcAt] = static_cast<char>(crc & 0xFF);
  archive[header + crcAt + 1] = static_cast<char>(crc >> 8);
}

class LhaTest : public ::testing::Test {
 protected:
  // Files to pack lie in prod, archives in arc and extracted files in out; tmp serves as the work
  // directory given with /w.
  LhaTest() : machine_({.folders = {"prod", "arc", "tmp", "out"}}) {}

  RunResult Lha(const std::string& tail, const std::string& folder) {
    return RunArchiver(machine_, "LHA.EXE", tail, folder);
  }
  Output InFolder(const std::string& folder, const std::string& command) {
    return RunCommand("cd " + Quoted(machine_.Host(folder)) + " && " + command);
  }
  // Removes what an earlier round extracted, which could otherwise pass for the result of the next
  // one.
  void EmptyOut() {
    RunCommand("rm -rf " + Quoted(machine_.Host("out")) + " && mkdir " +
               Quoted(machine_.Host("out")));
  }
  static std::size_t Count(const std::string& text, const std::string& word) {
    std::size_t n = 0;
    // Counts lines that hold the word, not its occurrences: a line with it twice adds 1.
    for (const std::string& line : Lines(text)) n += line.find(word) != std::string::npos;
    return n;
  }

  TempMachine machine_;
};

// The archivers run without TZ, on the host's own zone: so does this.
dos::DosDateTime DosTimeOfChild(unsigned seconds) {
  const char* tz = std::getenv("TZ");
  // Copied before unsetenv, which may leave the pointer from getenv dangling. After that tz only
  // tells whether there was a value to put back.
  std::string saved = tz ? tz : "";
  unsetenv("TZ");
  tzset();
  dos::DosDateTime time = dos::DosTimeFromUnixTime(seconds);
  if (tz) setenv("TZ", saved.c_str(), 1);
  // Reads the zone again after the old value is back; without this later conversions in the test
  // process would stay in the host's zone. The environment belongs to the entire process, so no
  // other thread may use it meanwhile.
  tzset();
  return time;
}

// lhasa tests clean what LHA.EXE writes, store-only and hardest included,
// and extracts it with its directories; liblhasa reads the permission bits
// and the times. (lhasa itself sets neither on the files it extracts.)
TEST_F(LhaTest, LhasaTestsAndExtractsWhatLhaWrites) {
  MakeSampleTree(machine_, "prod");
  TreeState packed = Snapshot(machine_, "prod");
  for (std::string level : {"", "/z ", "/o5 "}) {
    SCOPED_TRACE(level);
    ExpectRan(Lha("u /r+ /x+ /a+ /m+ " + level + " /wC:\\TMP\\ C:\\ARC\\P.LZH *.*", "prod"));
    Output test = RunCommand("lha t " + Quoted(machine_.Host("arc/P.LZH")));
    EXPECT_EQ(test.status, 0) << test.out << test.err;
    Output listing = RunCommand("lha v " + Quoted(machine_.Host("arc/P.LZH")));
    // Both sides are truth values: with /z no line may show -lh5-, and with the other two levels
    // at least one must.
    EXPECT_EQ(Count(listing.out, "-lh5-") == 0, level == "/z ") << listing.out;

    EmptyOut();
    Output lha = InFolder("out", "lha xq " + Quoted(machine_.Host("arc/P.LZH")));
    ASSERT_EQ(lha.status, 0) << lha.err;
    TreeState out = Snapshot(machine_, "out");
    // Checked before the loop because out[path] adds an empty entry for a path that is missing,
    // instead of failing by itself.
    ASSERT_EQ(out.size(), packed.size());
    for (const auto& [path, state] : packed) {
      SCOPED_TRACE(path);
      EXPECT_EQ(out[path].content, state.content);
      EXPECT_EQ(out[path].directory, state.directory);
    }
    for (const LhasaMember& m : LhasaMembers(machine_.ReadFile("arc/P.LZH"))) {
      std::string path = m.path + m.filename;
      // liblhasa gives a directory as its path with a slash at the end and no file name, while the
      // snapshot's keys have no such slash: "SUB/" is looked up as "SUB".
      if (!path.empty() && path.back() == '/') path.pop_back();
      SCOPED_TRACE(path);
      ASSERT_TRUE(packed.count(path));
      // The mask drops the file type bits. A member without permission bits counts as 0 and so
      // fails against a file that has some.
      EXPECT_EQ(m.unixPerms.value_or(0) & 0777, packed[path].permissions);
      if (!packed[path].directory) {
        EXPECT_EQ(DosTimeOfChild(m.timestamp).packed(), packed[path].time);
      }
    }
    // The command is an update, so an archive left here would carry members of this level into the
    // next round.
    std::remove(machine_.Host("arc/P.LZH").c_str());
  }
}

// Every header level and every method jlha writes; jlha keeps no
// permission bits, and level 2 keeps the time in whole seconds.
TEST_F(LhaTest, LhaExtractsWhatJlhaWrites) {
  MakeSampleTree(machine_, "prod");
  TreeState source = Snapshot(machine_, "prod");
  for (std::string options : {"a0", "a1", "a2", "a0o6", "a1o7", "a2z", "a2o5"}) {
    SCOPED_TRACE(options);
    std::remove(machine_.Host("arc/P.LZH").c_str());
    Output jlha = InFolder("prod", "jlha " + options + " ../arc/P.LZH . > /dev/null");
    ASSERT_EQ(jlha.status, 0) << jlha.err;
    EmptyOut();
    ExpectRan(Lha("x /m+ C:\\ARC\\P.LZH", "out"));
    TreeState out = Snapshot(machine_, "out");
    ASSERT_EQ(out.size(), source.size());
    for (const auto& [path, state] : source) {
      SCOPED_TRACE(path);
      EXPECT_EQ(out[path].content, state.content);
      EXPECT_EQ(out[path].directory, state.directory);
      if (!state.directory) {
        // Packed DOS times count in steps of two seconds, so a time kept in whole seconds may come
        // out one step later.
        EXPECT_LE(out[path].time - state.time, 1u);
      }
    }
    // No bits in the archive: a program is made executable all the same.
    EXPECT_EQ(out["TOOL.EXE"].permissions & 0100, 0100);
  }
}

TEST_F(LhaTest, OneLinePerFileAndASummary) {
  MakeSampleTree(machine_, "prod");
  // The m command moves files into the archive, so the names and methods are checked from its
  // output and the extraction goes to another folder.
  RunResult pack = Lha("m /r+ /x+ /a+ /m+  /wC:\\TMP\\ C:\\ARC\\P.LZH *.*", "prod");
  ExpectRan(pack);
  EXPECT_EQ(Count(pack.output, "Adding: "), 15u) << pack.output;
  EXPECT_EQ(Count(pack.output, "Adding: SUB\\B.DAT  frozen"), 1u) << pack.output;
  EXPECT_EQ(Count(pack.output, "Adding: SUB\\DEEP\\NOISE.BIN  stored"), 1u) << pack.output;
  RunResult unpack = Lha("x /m+ C:\\ARC\\P.LZH", "out");
  ExpectRan(unpack);
  // The word follows the method: a frozen member is melted, while a stored one, such as NOISE.BIN,
  // is merely extracted.
  EXPECT_EQ(Count(unpack.output, "Melting: SUB\\B.DAT"), 1u) << unpack.output;
  EXPECT_EQ(Count(unpack.output, "Extracting: SUB\\DEEP\\NOISE.BIN"), 1u) << unpack.output;
  EXPECT_EQ(Count(unpack.output, "11 files extracted"), 1u) << unpack.output;
}

TEST_F(LhaTest, NamesReachingOutsideTheCurrentDirectoryAreRefused) {
  // Each member's data is its own name, so a file's content tells which member it came from. The
  // refused names are a parent step, two absolute paths, a drive, and a path that goes down one
  // directory and up two, ending one above the start. The last name is harmless and must still
  // come out.
  std::string archive;
  for (const char* name : {"..\\up.txt", "\\abs.txt", "/slash.txt", "C:drive.txt",
                           "sub\\..\\..\\up2.txt", "good\\fine.txt"})
    archive += Level0Member(name, name);
  machine_.WriteFile("arc/EVIL.LZH", archive + std::string(1, '\0'));
  RunResult run = Lha("x /m+ C:\\ARC\\EVIL.LZH", "out");
  ExpectRan(run, kRefused);
  EXPECT_EQ(Count(run.errors, "Refused"), 5u) << run.errors;
  EXPECT_EQ(machine_.ReadFile("out/good/fine.txt"), "good\\fine.txt");
  // Looks over the machine's entire tree, not just out, because a file that escaped would lie
  // somewhere else.
  for (const auto& [path, state] : Snapshot(machine_, "")) {
    if (!state.directory) {
      EXPECT_TRUE(path.rfind("arc/", 0) == 0 || path == "out/good/fine.txt") << path;
    }
  }
}

// A level-2 member as LHA for Unix writes it: the Unix mode, and no DOS bit
// but the archive bit (a directory has none to keep).
std::string UnixMember(const std::string& directory, const std::string& name,
                       const std::string& data, uint16_t mode) {
  lzh::Level2Member member;
  // An empty name stands for a directory, which gets the directory method and the DOS directory
  // bit 0x10; anything else is a stored file with the archive bit 0x20.
  member.method = name.empty() ? lzh::kDirectoryMethod : lzh::kStoredMethod;
  member.packedSize = member.size = static_cast<uint32_t>(data.size());
  member.unixTime = 1600000000;
  member.attr = dos::DosAttr(name.empty() ? 0x10 : 0x20);
  member.crc16 = Crc16Of(data);
  member.name = name;
  member.directory = directory;
  // The mode includes the type bits: 040555 is a directory and 0100555 a regular file, both with
  // permissions 0555.
  member.unixMode = mode;
  std::vector<uint8_t> header = lzh::Level2Header(member);
  return std::string(header.begin(), header.end()) + data;
}

// Unix LHAs keep the mode and set no DOS read-only bit: a file its owner may
// not write comes out read-only all the same, with its bits.
TEST_F(LhaTest, UnixPermissionBitsWithoutDosBitsAreRestored) {
  // The directory comes first and grants no write permission, yet run.sh has to be created inside
  // it. Setting the directory's bits as soon as it is made would get in the way of that for an
  // ordinary user.
  machine_.WriteFile("arc/UNIX.LZH", UnixMember("tools", "", "", 040555) +
                                         UnixMember("tools", "run.sh", "#!/bin/sh", 0100555) +
                                         UnixMember("", "notes.txt", "keep", 0100444) +
                                         UnixMember("", "plain.txt", "edit", 0100644) +
                                         UnixMember("", "shared.txt", "all", 0100666) +
                                         std::string(1, '\0'));
  ExpectRan(Lha("x /m+ C:\\ARC\\UNIX.LZH", "out"));
  ExpectUnixModesKept(Snapshot(machine_, "out"));
}

class DamagedLzhTest : public LhaTest {
 protected:
  // Two members: a text frozen with -lh5-, then one stored with -lh0-.
  std::string Packed() {
    std::string text;
    // The numbered lines make 18,890 bytes that repeat enough to be frozen, so that a search for
    // "-lh5-" finds this member's header.
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    machine_.WriteFile("prod/PACKED.TXT", text);
    machine_.WriteFile("prod/PLAIN.TXT", "plain text, stored\n");
    ExpectRan(Lha("u /m+ C:\\ARC\\P.LZH PACKED.TXT", "prod"));
    // The second run adds to the same archive with /z, which gives a member whose text can be
    // found as it stands.
    ExpectRan(Lha("u /m+ /z C:\\ARC\\P.LZH PLAIN.TXT", "prod"));
    return machine_.ReadFile("arc/P.LZH");
  }
};

TEST_F(DamagedLzhTest, ACutShortArchiveIsReported) {
  std::string archive = Packed();
  // The three cuts fall in the last member, halfway through the archive, and 30 bytes from its
  // start, inside the first header.
  for (std::size_t keep : {archive.size() - 5, archive.size() / 2, std::size_t{30}}) {
    SCOPED_TRACE(keep);
    machine_.WriteFile("arc/P.LZH", archive.substr(0, keep));
    RunResult run = Lha("x /m+ C:\\ARC\\P.LZH", "out");
    ExpectRan(run, kCutShort);
    EXPECT_NE(run.errors.find("cut short"), std::string::npos) << run.errors;
    // Nothing may come out, not even the first member when only the second is cut. As the folder
    // stays empty, the rounds need no EmptyOut between them.
    EXPECT_EQ(Snapshot(machine_, "out"), TreeState{});
  }
}

TEST_F(DamagedLzhTest, AMemberFailingItsCheckIsNotLeftBehind) {
  const std::pair<std::string, std::function<void(std::string&)>> damages[] = {
      {"a changed byte of a stored member",
       [](std::string& a) { a[a.find("plain text") + 3] ^= 1; }},
      {"a changed byte of a frozen member",
       [](std::string& a) { a[a.find("-lh5-") + 200] ^= 0x55; }},
      {"a wrong CRC of the data, the header's own CRC made to fit",
       [](std::string& a) {
         // The method name stands two bytes into the header, after its size.
         std::size_t header = a.find("-lh5-") - 2;
         // Offset 21 is the low byte of the data's CRC. Refitting the header's CRC afterwards lets
         // the header pass, so that the check of the data is what fails.
         a[header + 21] ^= 0x01;
         FitHeaderCrc(a, header);
       }},
  };
  std::string archive = Packed();
  for (const auto& [damage, apply] : damages) {
    SCOPED_TRACE(damage);
    std::string broken = archive;
    apply(broken);
    machine_.WriteFile("arc/P.LZH", broken);
    EmptyOut();
    RunResult run = Lha("x /m+ C:\\ARC\\P.LZH", "out");
    ExpectRan(run, kBadCheck);
    // One file is left: the undamaged member is extracted and the failing one is gone.
    EXPECT_EQ(Snapshot(machine_, "out").size(), 1u) << run.output;
  }
}

// A wrong size: the level-2 header's own CRC tells it; made to fit, the
// data no longer decodes to its CRC.
TEST_F(DamagedLzhTest, AWrongSizeIsReported) {
  std::string archive = Packed();
  std::size_t header = archive.find("-lh5-") - 2;
  for (bool fitted : {false, true}) {
    SCOPED_TRACE(fitted);
    std::string broken = archive;
    // Bit 1 of the low byte is set in 18,890 (0x49CA), so the size becomes 18,888, two bytes short
    // of the text.
    broken[header + 11] ^= 0x02;  // the unpacked size
    if (fitted) FitHeaderCrc(broken, header);
    machine_.WriteFile("arc/P.LZH", broken);
    EmptyOut();
    RunResult run = Lha("x /m+ C:\\ARC\\P.LZH", "out");
    // Unfitted, the header fails its own CRC and the archive counts as damaged. Fitted, the member
    // is decoded to the wrong size and its data fails the check.
    ExpectRan(run, fitted ? kBadCheck : kDamaged);
    EXPECT_FALSE(machine_.Exists("out/PACKED.TXT"));
  }
}

TEST_F(DamagedLzhTest, WhatIsNoLzhArchiveIsRefused) {
  machine_.WriteFile("arc/P.LZH", std::string(5000, 'x'));
  ExpectRan(Lha("x /m+ C:\\ARC\\P.LZH", "out"), kDamaged);
  MakeSampleTree(machine_, "prod");
  // Moving deletes the files it has packed, so a refused archive must leave both the sources and
  // its own bytes as they were.
  TreeState before = Snapshot(machine_, "prod");
  ExpectRan(Lha("m /r+ /x+ /a+ /m+ C:\\ARC\\P.LZH *.*", "prod"), kDamaged);
  EXPECT_EQ(Snapshot(machine_, "prod"), before);
  EXPECT_EQ(machine_.ReadFile("arc/P.LZH"), std::string(5000, 'x'));
}

// Reports every item as stored or skipped, by index.
class Progress final : public qel::archivers::PackProgress {
 public:
  void Stored(std::size_t item, std::string_view detail) override {
    // Grows in step with details, so details[i] belongs to stored[i]; a skipped or unreadable item
    // adds no detail.
    stored.push_back(item);
    details.emplace_back(detail);
  }
  void Unreadable(std::size_t item, dos::ErrorCode) override { skipped.push_back(item); }
  void Skipped(std::size_t item, std::string_view) override { skipped.push_back(item); }
  std::vector<std::size_t> stored, skipped;
  std::vector<std::string> details;
};

class Collect final : public qel::archivers::MemberOutput {
 public:
  bool Write(std::span<const uint8_t> data) override {
    bytes.append(data.begin(), data.end());
    // True takes the data and lets the extraction go on.
    return true;
  }
  std::string bytes;
};

// Files above the engine's limit for whole files are frozen block by block
// into the archive; one that does not shrink is read again and stored.
TEST_F(LhaTest, LargeFilesAreFrozenBlockByBlock) {
  // Both sizes are far above the limit of 1,000 set below, while the six bytes of SMALL.TXT stay
  // under it, so one archive holds members made in both ways.
  std::string text = SampleText(300000), noise = RandomBytes(200000);
  PutFile(machine_, "prod/TEXT.TXT", text, SampleTime(1));
  PutFile(machine_, "prod/NOISE.BIN", noise, SampleTime(2));
  PutFile(machine_, "prod/SMALL.TXT", "small\n", SampleTime(3));
  std::vector<qel::archivers::PackItem> items;
  for (const char* name : {"TEXT.TXT", "NOISE.BIN", "SMALL.TXT"}) {
    qel::archivers::PackItem item;
    item.member.name = name;
    item.member.size = static_cast<uint32_t>(machine_.ReadFile(std::string("prod/") + name).size());
    item.member.time = SampleTime();
    item.member.attr = dos::kArchiveOnly;
    item.source = std::string("C:\\PROD\\") + name;
    items.push_back(item);
  }
  for (int level : {qel::archivers::kDefaultLevel, qel::archivers::kStoreOnly}) {
    SCOPED_TRACE(level);
    lzh::LzhEngine engine;
    engine.SetWholeLimit(1000);
    qel::archivers::DiskRoom room("C:\\");
    Progress progress;
    qel::archivers::Outcome wrote = engine.Write(dos::DosPath("C:\\ARC\\BIG.LZH"), room, items,
                                                 nullptr, {.level = level}, progress);
    ASSERT_TRUE(wrote.ok()) << wrote.message;
    EXPECT_EQ(progress.stored, (std::vector<std::size_t>{0, 1, 2}));
    // The detail starts with "frozen" exactly when the level is not 0; both sides are compared as
    // truth values.
    EXPECT_EQ(progress.details[0].rfind("frozen", 0) == 0, level != 0) << progress.details[0];
    // Noise ends up stored at either level: by request at one, and because it does not shrink at
    // the other.
    EXPECT_EQ(progress.details[1], "stored");

    std::vector<LhasaMember> members = LhasaMembers(machine_.ReadFile("arc/BIG.LZH"));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].method, level ? "-lh5-" : "-lh0-");
    EXPECT_EQ(members[1].method, "-lh0-");
    // liblhasa checks length and CRC on its own. The engine's reader then has to give the same
    // bytes back, with members numbered in the order of the items.
    for (const LhasaMember& m : members) EXPECT_TRUE(m.dataWhole) << m.filename;

    qel::archivers::Outcome opened;
    auto reader = engine.Open(dos::DosPath("C:\\ARC\\BIG.LZH"), opened);
    ASSERT_TRUE(reader) << opened.message;
    Collect first, second;
    EXPECT_TRUE(reader->Extract(0, first).ok());
    EXPECT_TRUE(reader->Extract(1, second).ok());
    EXPECT_TRUE(first.bytes == text);
    EXPECT_TRUE(second.bytes == noise);
  }
}

}  // namespace
}  // namespace qeltest
