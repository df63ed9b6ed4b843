// ARJ.EXE beside Debian's arj: each reads what the other writes; names arj
// itself cannot take; archives that would write elsewhere, are damaged or
// are encrypted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "archivers/arj/arj_format.h"
#include "tests/archive/programs.h"
#include "tests/archivers/archiver_kinds.h"
#include "tests/archivers/archiver_machine.h"

namespace qeltest {
namespace {

namespace arj = qel::archivers::arj;

const ArchiverKind& Arj() {
  for (const ArchiverKind& kind : ArchiverKinds())
    if (kind.kind == "ARJ") return kind;
  throw std::logic_error("no ARJ row");
}

// Debian's arj in a folder of the machine, never for more than a minute.
Output RealArj(const TempMachine& machine, const std::string& folder, const std::string& command) {
  // The command goes to the shell unquoted, so a caller quotes its own wildcards. When the minute
  // is up, timeout ends arj with status 124, which a check for status 0 reports.
  return RunCommand("cd " + Quoted(machine.Host(folder)) + " && timeout 60 arj " + command);
}

// The data is written as it stands whatever the flags say: a member flagged as garbled still holds
// plain bytes, so only its header marks it as encrypted.
struct CraftedMember {
  std::string name;
  std::string data;
  uint8_t flags = 0;
};

// An archive of stored members, headers and CRCs as ARJ writes them.
std::string Crafted(const std::vector<CraftedMember>& members) {
  // The layout is the main header, then each member's header directly followed by its data, then
  // the end marker.
  std::vector<uint8_t> bytes = arj::Serialize(arj::NewHeader(arj::kTypeMain, arj::kHostDos));
  for (const CraftedMember& member : members) {
    arj::Header header = arj::NewHeader(arj::kTypeBinary, arj::kHostDos);
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(member.data.data()),
                                  member.data.size());
    header.SetFlags(member.flags | arj::kFlagPathSym);
    // Names are given with "/" between components, and this flag, added to the member's own, says
    // so in the header.
    header.SetTime(SampleTime().packed());
    // Stored data has the same packed and original size. A reader finds the next header by the
    // packed size, so it must match the bytes appended below.
    header.SetPacked(static_cast<uint32_t>(data.size()));
    header.SetOriginal(static_cast<uint32_t>(data.size()));
    header.SetCrc(arj::Crc32(0, data));
    header.SetMode(dos::DosAttr::kArchive);
    header.SetName(member.name);
    // Serialize comes after the last setter, since the bytes are a copy that later changes to the
    // header would not reach.
    std::vector<uint8_t> serialized = arj::Serialize(header);
    bytes.insert(bytes.end(), serialized.begin(), serialized.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  std::vector<uint8_t> end = arj::EndOfArchive();
  bytes.insert(bytes.end(), end.begin(), end.end());
  return std::string(bytes.begin(), bytes.end());
}

RunResult Unpack(const TempMachine& machine, const std::string& archive,
                 const std::string& folder) {
  return RunArchiver(machine, "ARJ.EXE", UnpackParameters(Arj(), archive), folder);
}

TEST(ArjExeTest, ArjTestsWhatArjExeWritesAtEveryLevel) {
  struct Level {
    std::string switches;
    bool packs;  // some member is compressed (code 161 to 164)
  } levels[] = {{"", true}, {"-m0", false}, {"-m4", true}, {"-jm", true}};
  for (const Level& level : levels) {
    TempMachine machine({.folders = {"prod", "arc", "tmp"}});
    MakeSampleTree(machine, "prod");
    // The archive goes to C:\ARC, beside the packed folder and not in it, so it cannot become a
    // member of itself.
    std::string tail =
        PackParameters(Arj(), PackMode::kNew, "C:\\ARC\\PROD.ARJ", "C:\\TMP\\", level.switches);
    ExpectRan(RunArchiver(machine, "ARJ.EXE", tail, "prod"));
    Output tested = RealArj(machine, "arc", "t PROD.ARJ");
    EXPECT_EQ(tested.status, 0) << level.switches << "\n" << tested.out;
    EXPECT_NE(tested.out.find("Testing .profile"), std::string::npos) << tested.out;
    Output listed = RunArcdir(machine, Quoted("C:\\ARC\\PROD.ARJ"));
    bool packed = false;
    for (const auto& fields : ArcdirEntries(listed.out)) {
      int code = std::stoi(fields.at(0));
      // One compressed member is enough, as files that do not shrink may be stored at any level.
      // With -m0 not a single code may fall in the range.
      packed |= code > 160 && code <= 164;
    }
    EXPECT_EQ(packed, level.packs) << level.switches;
  }
}

TEST(ArjExeTest, ArjExeExtractsWhatArjWritesWithEveryMethod) {
  for (int method = 0; method <= 4; ++method) {
    TempMachine machine({.folders = {"src/sub", "out"}});
    std::string text;
    // 10007 is prime, so the numbers (0, 7919, 5831 and so on) do not repeat within 4000 lines,
    // while " words" in each line gives the compressing methods something to find.
    for (int i = 0; i < 4000; ++i) text += std::to_string(i * 7919 % 10007) + " words\n";
    PutFile(machine, "src/sub/TEXT.TXT", text, SampleTime(3));
    PutFile(machine, "src/run.sh", "echo hi\n", SampleTime(5), dos::kArchiveOnly, 0750);
    PutFile(machine, "src/Keep.RO", "keep\n", SampleTime(7),
            dos::DosAttr(dos::DosAttr::kReadOnly | dos::DosAttr::kArchive), 0444);
    std::string m = std::to_string(method);
    // Run in src, arj writes to the folder above it, which ARJ.EXE then sees as C:\M0.ARJ and so
    // on. The quotes keep the shell from expanding *.* itself.
    ASSERT_EQ(RealArj(machine, "src", "a ../M" + m + ".ARJ -y -r -m" + m + " '*.*'").status, 0);
    ExpectRan(Unpack(machine, "C:\\M" + m + ".ARJ", "out"));
    // Equal snapshots mean equal names, contents, dates, attributes and permission bits, so 0750
    // and 0444 must survive as well as the text.
    EXPECT_EQ(Snapshot(machine, "out"), Snapshot(machine, "src")) << "method " << method;
  }
}

// Debian's arj hangs on such names when it adds them, and when it extracts
// them; ARJ.EXE never gives it one.
TEST(ArjExeTest, NamesBeginningWithADotNeitherHangNorGetLost) {
  TempMachine machine({.folders = {"prod", "out", "tmp"}});
  PutFile(machine, "prod/.hidden", "top\n", SampleTime(1));
  PutFile(machine, "prod/.dir/.inner", "inner\n", SampleTime(2));
  PutFile(machine, "prod/sub/.rc", "deep\n", SampleTime(3));
  // This name only begins with two dots; it is no parent component and must be packed like the
  // others.
  PutFile(machine, "prod/..two", "dots\n", SampleTime(4));
  TreeState before = Snapshot(machine, "prod");
  // Thirty seconds bound the run: a hang shows as a failed ExpectRan and not as a test that never
  // ends.
  RunOptions pack{
      .program = "ARJ.EXE",
      .arguments = SplitTail(PackParameters(Arj(), PackMode::kNew, "C:\\P.ARJ", "C:\\TMP\\")),
      .currentFolder = "prod",
      .timeoutSeconds = 30};
  ExpectRan(RunProgram(machine, pack));
  ExpectRan(Unpack(machine, "C:\\P.ARJ", "out"));
  EXPECT_EQ(Snapshot(machine, "out"), before);
}

TEST(ArjExeTest, NamesThatWouldReachOutsideAreRefusedAndTheRestExtracts) {
  // The target lies two folders deep so that an escape still lands inside the machine, where it
  // can be seen: "../evil1.txt" would become a/b/evil1.txt, "/abs.txt" a file in the root.
  TempMachine machine({.folders = {"a/b/out"}});
  // The refused names come first, so the two good files also show that extraction goes on after a
  // refusal.
  machine.WriteFile("H.ARJ", Crafted({{"../evil1.txt", "1"},
                                      {"sub/../../evil2.txt", "2"},
                                      {"/abs.txt", "3"},
                                      {"C:/drive.txt", "4"},
                                      {"ok.txt", "fine"},
                                      {"dir/ok2.txt", "fine too"}}));
  RunResult run = Unpack(machine, "C:\\H.ARJ", "a/b/out");
  ExpectRan(run, 1);
  EXPECT_NE(run.errors.find("Refused"), std::string::npos) << run.errors;
  TreeState out = Snapshot(machine, "a/b/out");
  EXPECT_EQ(out.size(), 3u);  // the two files and dir
  EXPECT_EQ(machine.ReadFile("a/b/out/ok.txt"), "fine");
  EXPECT_EQ(machine.ReadFile("a/b/out/dir/ok2.txt"), "fine too");
  // Seen from "a", the tree has b and b/out besides what out holds: 3 + 2 = 5 entries. One more
  // means something was written outside.
  EXPECT_EQ(Snapshot(machine, "a").size(), Snapshot(machine, "a/b/out").size() + 2)
      << "a file was written beside the folder extracted into";
  for (const char* name : {"evil1.txt", "evil2.txt", "abs.txt", "drive.txt", "a/evil2.txt",
                           "a/evil1.txt", "a/b/evil1.txt", "a/b/evil2.txt"})
    EXPECT_FALSE(machine.Exists(name)) << name;
}

TEST(ArjExeTest, AnEncryptedMemberIsRefusedAndTheRestExtracts) {
  TempMachine machine({.folders = {"out"}});
  machine.WriteFile(
      "E.ARJ", Crafted({{"secret.txt", "garbled", arj::kFlagGarbled}, {"plain.txt", "plain"}}));
  RunResult run = Unpack(machine, "C:\\E.ARJ", "out");
  ExpectRan(run, 1);
  EXPECT_NE(run.errors.find("encrypted"), std::string::npos) << run.errors;
  EXPECT_EQ(machine.ReadFile("out/plain.txt"), "plain");
  EXPECT_FALSE(machine.Exists("out/secret.txt"));
}

TEST(ArjExeTest, DamagedArchivesFailWithTheirOwnCodes) {
  const std::string data = "the member's own bytes";
  // The member to be damaged comes second, after an intact one.
  const std::string good = Crafted({{"first.txt", "first"}, {"member.txt", data}});
  // The data begins here. The cut archive ends at `at + 5`, which leaves 5 of the member's 22
  // bytes.
  std::size_t at = good.find(data);
  std::string badCrc = good;
  // One flipped bit turns the space after "the" into a zero byte. The length stays the same, so
  // only the CRC of the data can tell.
  badCrc[at + 3] ^= 0x20;
  std::string badHeader = good;
  // The first match is the name inside the header, where "m" becomes "M". The header's own check
  // fails, which gives 9 and not the 3 of damaged data.
  badHeader[good.find("member.txt")] ^= 0x20;
  struct Case {
    const char* what;
    std::string bytes;
    int status;  // ARJ.EXE's codes: 3 CRC error, 9 damaged, 15 cut short
  } cases[] = {{"a byte of the data changed", badCrc, 3},
               {"a byte of a header changed", badHeader, 9},
               {"cut short in the data", good.substr(0, at + 5), 15},
               {"not an archive", "just some text, not an ARJ archive at all", 9}};
  for (const Case& c : cases) {
    TempMachine machine({.folders = {"out"}});
    machine.WriteFile("D.ARJ", c.bytes);
    RunResult run = Unpack(machine, "C:\\D.ARJ", "out");
    ExpectRan(run, c.status);
    EXPECT_FALSE(machine.Exists("out/member.txt")) << c.what << ": a damaged member left behind";
    EXPECT_NE(run.errors, "") << c.what;
  }
}

// Runs ARJ.EXE in a folder, with an arj that never ends found first on
// the PATH (in C:\FAKE), and sends ARJ.EXE the signal once arj runs. The
// scratch folders go to the host folder "host" of the machine.
struct StoppedRun {
  RunResult run;
  std::string arj;  // the process id of the arj that never ends
};
StoppedRun StopWhileArjRuns(const TempMachine& machine, const std::string& tail,
                            const std::string& folder, const char* signal,
                            const std::string& drives = "C=%ROOT%") {
  // The script writes its process id and then becomes sleep by exec, so the id stays that of the
  // running process. Its 60 seconds outlast the 30 allowed to the whole run.
  machine.WriteFile("fake/arj",
                    "#!/bin/sh\necho $$ > " + machine.Host("arj.pid") + "\nexec sleep 60\n");
  // Without execute permission the search of the PATH would pass over this arj.
  chmod(machine.Host("fake/arj").c_str(), 0755);
  // An id left by an earlier call on the same machine would end the wait below at once, and the
  // signal would come before arj runs.
  std::filesystem::remove(machine.Host("arj.pid"));
  std::string command = Quoted(ProgramPath("ARJ.EXE"));
  for (const std::string& argument : SplitTail(tail))
    command.append(1, ' ').append(Quoted(argument));
  // The loop tests for a file with content, not just for a file, because the redirection creates
  // it before the id is written. The final wait gives the shell the status of the job it
  // signalled. If arj never starts, the loop runs into the timeout.
  std::string script = "cd " + Quoted(machine.Host(folder)) + " && " + command +
                       " & while [ ! -s " + Quoted(machine.Host("arj.pid")) +
                       " ]; do sleep 0.05; done; kill -" + signal + " $!; wait $!";
  StoppedRun stopped;
  stopped.run = RunProgram(
      machine, {.program = "/bin/sh",
                .arguments = {"-c", script},
                .drives = drives,
                .environment = {"PATH=%ROOT%/fake:/usr/bin:/bin", "TMPDIR=" + machine.Host("host")},
                .timeoutSeconds = 30});
  stopped.arj = machine.ReadFile("arj.pid");
  // Cuts the newline echo wrote, for use in a /proc path and a number. With no content, npos + 1
  // wraps to 0 and the string stays empty.
  stopped.arj.erase(stopped.arj.find_last_not_of("\n") + 1);
  return stopped;
}

// SIGTERM while arj runs: ARJ.EXE ends arj and removes its scratch folders,
// and leaves the old state (no archive, every file) behind.
TEST(ArjExeTest, StoppedByASignalItLeavesNoArjAndNoScratchBehind) {
  TempMachine machine({.folders = {"prod", "tmp", "fake", "host"}});
  PutFile(machine, "prod/A.TXT", "a\n", SampleTime(1));
  StoppedRun stopped = StopWhileArjRuns(
      machine, PackParameters(Arj(), PackMode::kNew, "C:\\P.ARJ", "C:\\TMP\\"), "prod", "TERM");
  EXPECT_FALSE(stopped.run.timedOut) << stopped.run.output << stopped.run.errors;
  // Checked first, since with an empty id the next line would look at /proc itself, which exists.
  ASSERT_FALSE(stopped.arj.empty());
  EXPECT_FALSE(std::filesystem::exists("/proc/" + stopped.arj)) << "arj still runs";
  EXPECT_EQ(Snapshot(machine, "tmp"), TreeState{}) << "a scratch folder was left";
  EXPECT_TRUE(std::filesystem::is_empty(machine.Host("host"))) << "a scratch folder was left";
  EXPECT_TRUE(machine.Exists("prod/A.TXT"));
  EXPECT_FALSE(machine.Exists("P.ARJ"));
}

// Killed while arj runs, ARJ.EXE cannot clean up: what it leaves is on the
// host side, never in a DOS folder, where a packing run would pack it. With
// TEMP and TMP unset, unpacking works in the product directory.
TEST(ArjExeTest, KilledWhileArjRunsItLeavesNothingOnTheDrives) {
  // Drive C: is the folder c, so fake, host and arj.pid lie outside every DOS drive.
  TempMachine machine({.folders = {"c/prod", "c/tmp", "c/out", "fake", "host"}});
  PutFile(machine, "c/prod/A.TXT", "a\n", SampleTime(1));
  ExpectRan(RunArchiver(machine, "ARJ.EXE",
                        PackParameters(Arj(), PackMode::kNewFlat, "C:\\P.ARJ", "C:\\TMP\\"),
                        "c/prod", "C=%ROOT%/c"));
  // New content and a later date give the update something to pack, so that it has reason to call
  // arj.
  PutFile(machine, "c/prod/A.TXT", "changed\n", SampleTime(5));
  const struct {
    std::string tail, folder;
  } runs[] = {
      {PackParameters(Arj(), PackMode::kUpdate, "C:\\P.ARJ", "C:\\TMP\\"), "c/prod"},
      {UnpackParameters(Arj(), "C:\\P.ARJ"), "c/out"},
  };
  for (const auto& r : runs) {
    StoppedRun stopped = StopWhileArjRuns(machine, r.tail, r.folder, "KILL", "C=%ROOT%/c");
    ASSERT_FALSE(stopped.arj.empty()) << r.tail << stopped.run.output << stopped.run.errors;
    // SIGKILL gives ARJ.EXE no chance to end its arj, so the test does it here.
    kill(std::stoi(stopped.arj), SIGKILL);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Host("c")))
      if (entry.path().filename().string().rfind("QELSCRATCH-", 0) == 0)
        left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<std::string>{}) << r.tail;
    EXPECT_FALSE(std::filesystem::is_empty(machine.Host("host"))) << r.tail;
  }
  // The next ARJ.EXE removes what the killed ones left, but not the folder
  // of one that runs at the same time.
  machine.MakeFolder("host/QELSCRATCH-inuse");
  int held = open(machine.Host("host/QELSCRATCH-inuse").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  // The lock belongs to the open descriptor and marks the folder as in use. It must last until
  // ARJ.EXE has run, so the close comes after that.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // No PATH is set here, so the endless arj is out of the way, while TMPDIR names the same host
  // folder the killed runs used.
  RunOptions options{.program = "ARJ.EXE",
                     .arguments = SplitTail(UnpackParameters(Arj(), "C:\\P.ARJ")),
                     .drives = "C=%ROOT%/c",
                     .environment = {"TMPDIR=" + machine.Host("host")},
                     .currentFolder = "c/out",
                     .timeoutSeconds = 60};
  ExpectRan(RunProgram(machine, options));
  close(held);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(machine.Host("host")))
    left.push_back(entry.path().filename());
  // Exactly one name may remain: the killed runs' folders are gone, and so is the one this run
  // made for itself.
  EXPECT_EQ(left, std::vector<std::string>{"QELSCRATCH-inuse"});
}

}  // namespace
}  // namespace qeltest
