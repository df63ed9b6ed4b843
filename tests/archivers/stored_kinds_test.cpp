// SQZ.EXE and HYPER.EXE against damaged and hostile archives; both store
// their members, so one table of cases serves them.
#include <gtest/gtest.h>

#include <functional>

#include "archivers/hyp/hyp_format.h"
#include "archivers/sqz/sqz_format.h"
#include "archivers/stored_data.h"
#include "tests/archive/programs.h"
#include "tests/archivers/archiver_machine.h"

namespace qeltest {
namespace {

namespace sqz = qel::archivers::sqz;
namespace hyp = qel::archivers::hyp;

constexpr int kRefused = 1, kDamaged = 5, kCutShort = 6, kBadCheck = 7;

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

uint32_t Crc32Of(const std::string& data) {
  return qel::archivers::Crc32(0, {reinterpret_cast<const uint8_t*>(data.data()), data.size()});
}

struct StoredKind {
  std::string kind;       // the extension
  std::string program;    // "SQZ.EXE"
  std::string unpack;     // "x -o0 "
  std::string add;        // adds the files named after the archive: "u  "
  std::size_t sizeField;  // from the name back to the size field of a file's header
  // An archive of stored members named as given, each holding its name.
  std::function<std::string(const std::vector<std::string>&)> make;
};

void PrintTo(const StoredKind& kind, std::ostream* os) { *os << kind.kind; }

const StoredKind kKinds[] = {
    {"SQZ", "SQZ.EXE", "x -o0 ", "u  ", 20 - 7,
     [](const std::vector<std::string>& names) {
       std::string archive = Text(sqz::ArchiveHeader());
       for (const std::string& name : names) {
         uint32_t size = static_cast<uint32_t>(name.size());
         archive += Text(sqz::FileBlock({.name = name,
                                         .packedSize = size,
                                         .size = size,
                                         .time = SampleTime(),
                                         .attr = dos::kArchiveOnly,
                                         .crc32 = Crc32Of(name)})) +
                    name;
       }
       return archive + std::string(1, '\0');
     }},
    {"HYP", "HYPER.EXE", "-x -r -p ", "-u  ", 22 - 8,
     [](const std::vector<std::string>& names) {
       std::string archive;
       for (const std::string& name : names) {
         uint32_t size = static_cast<uint32_t>(name.size());
         archive += Text(hyp::MemberBlock({.packedSize = size,
                                           .size = size,
                                           .time = SampleTime(),
                                           .crc32 = Crc32Of(name),
                                           .attr = dos::kArchiveOnly,
                                           .name = name})) +
                    name;
       }
       return archive;
     }},
};

class StoredKindTest : public ::testing::TestWithParam<StoredKind> {
 protected:
  StoredKindTest() : machine_({.folders = {"prod", "arc", "out"}}) {}

  const StoredKind& kind() const { return GetParam(); }
  std::string Archive() const { return "C:\\ARC\\P." + kind().kind; }
  std::string ArchiveFile() const { return "arc/P." + kind().kind; }
  RunResult Unpack() {
    return RunArchiver(machine_, kind().program, kind().unpack + Archive(), "out");
  }
  void EmptyOut() {
    RunCommand("rm -rf " + Quoted(machine_.Host("out")) + " && mkdir " +
               Quoted(machine_.Host("out")));
  }
  // Two members: a text and a plain line.
  std::string Packed() {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    machine_.WriteFile("prod/TEXT.TXT", text);
    machine_.WriteFile("prod/PLAIN.TXT", "plain text, stored\n");
    RunResult run = RunArchiver(machine_, kind().program,
                                kind().add + Archive() + " TEXT.TXT PLAIN.TXT", "prod");
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;
    return machine_.ReadFile(ArchiveFile());
  }

  TempMachine machine_;
};

TEST_P(StoredKindTest, NamesReachingOutsideTheCurrentDirectoryAreRefused) {
  machine_.WriteFile(ArchiveFile(),
                     kind().make({"..\\up.txt", "\\abs.txt", "/slash.txt", "C:drive.txt",
                                  "sub\\..\\..\\up2.txt", "good\\fine.txt"}));
  RunResult run = Unpack();
  ExpectRan(run, kRefused);
  std::size_t refused = 0;
  for (const std::string& line : Lines(run.errors)) refused += line.find("Refused") != line.npos;
  EXPECT_EQ(refused, 5u) << run.errors;
  EXPECT_EQ(machine_.ReadFile("out/good/fine.txt"), "good\\fine.txt");
  for (const auto& [path, state] : Snapshot(machine_, "")) {
    if (!state.directory) {
      EXPECT_TRUE(path.rfind("arc/", 0) == 0 || path == "out/good/fine.txt") << path;
    }
  }
}

TEST_P(StoredKindTest, ACutShortArchiveIsReported) {
  std::string archive = Packed();
  for (std::size_t keep : {archive.size() - 1, archive.size() / 2, std::size_t{12}}) {
    SCOPED_TRACE(keep);
    machine_.WriteFile(ArchiveFile(), archive.substr(0, keep));
    RunResult run = Unpack();
    ExpectRan(run, kCutShort);
    EXPECT_NE(run.errors.find("cut short"), std::string::npos) << run.errors;
    EXPECT_EQ(Snapshot(machine_, "out"), TreeState{});
  }
}

// A changed byte of the data fails the CRC; a changed size fails the
// header's check (SQZ) or no longer matches the packed size (HYP). Nothing
// of a member that fails is left on the disk.
TEST_P(StoredKindTest, DamageIsReportedAndLeavesNothingBehind) {
  std::string archive = Packed();
  std::size_t plain = archive.find("PLAIN.TXT");
  const std::tuple<std::string, std::size_t, int, std::size_t> damages[] = {
      {"a changed data byte", archive.find("plain text") + 3, kBadCheck, 1},
      {"a wrong size", plain - kind().sizeField, kDamaged, 0},
  };
  for (const auto& [damage, at, status, left] : damages) {
    SCOPED_TRACE(damage);
    std::string broken = archive;
    broken[at] ^= 0x04;
    machine_.WriteFile(ArchiveFile(), broken);
    EmptyOut();
    RunResult run = Unpack();
    ExpectRan(run, status);
    EXPECT_EQ(Snapshot(machine_, "out").size(), left) << run.output;
  }
}

TEST_P(StoredKindTest, WhatIsNoArchiveOfTheKindIsRefused) {
  machine_.WriteFile(ArchiveFile(), std::string(5000, 'x'));
  ExpectRan(Unpack(), kDamaged);
  MakeSampleTree(machine_, "prod");
  TreeState before = Snapshot(machine_, "prod");
  ExpectRan(RunArchiver(machine_, kind().program, kind().add + Archive() + " *.*", "prod"),
            kDamaged);
  EXPECT_EQ(Snapshot(machine_, "prod"), before);
  EXPECT_EQ(machine_.ReadFile(ArchiveFile()), std::string(5000, 'x'));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StoredKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return info.param.kind; });

}  // namespace
}  // namespace qeltest

namespace qeltest {
namespace {

// The archive readers know a HYP archive by its first header, name and all:
// a first name with a blank would hide the archive from them, and from the
// launcher's free-space check. HYPER.EXE puts a name they pass first.
TEST(HyperTest, TheFirstMemberIsOneTheReadersKnowTheArchiveBy) {
  TempMachine machine({.folders = {"prod", "arc"}});
  PutFile(machine, "prod/A B.TXT", "a blank in the name\n", SampleTime(1));
  PutFile(machine, "prod/PLAIN.TXT", "plain\n", SampleTime(2));
  RunResult run = RunArchiver(machine, "HYPER.EXE", "-u  C:\\ARC\\P.HYP *.*", "prod");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
  Output listing = RunArcdir(machine, Quoted("C:\\ARC\\P.HYP"));
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::vector<std::vector<std::string>> entries = ArcdirEntries(listing.out);
  ASSERT_EQ(entries.size(), 2u) << listing.out;
  EXPECT_EQ(entries[0].at(2), "PLAIN.TXT");
  EXPECT_EQ(entries[1].at(2), "A B.TXT");
}

}  // namespace
}  // namespace qeltest
