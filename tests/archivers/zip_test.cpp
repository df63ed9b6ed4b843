// PKZIP.EXE and PKUNZIP.EXE against Info-ZIP's zip and unzip, made and run
// at test time, and against damaged and hostile archives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "archivers/zip/deflate.h"
#include "archivers/zip/zip_engine.h"
#include "archivers/zip/zip_format.h"
#include "tests/archive/programs.h"
#include "tests/archivers/archiver_machine.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;
namespace zip = qel::archivers::zip;

struct Crafted {
  std::string name, content;
  uint8_t attr = 0x20;
  uint16_t mode = 0;  // a Unix file type and permission bits, as a Unix archiver writes them
};

// A ZIP archive of stored members made byte by byte, as DOS's PKZIP made
// them (no permission bits), with names no real archiver would write.
std::string StoredZip(const std::vector<Crafted>& members) {
  std::vector<uint8_t> out, directory;
  for (const auto& [name, content, attr, mode] : members) {
    zip::CentralRecord record;
    record.name = name;
    record.crc = zip::Crc32(0, {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
    record.size = record.packed = static_cast<uint32_t>(content.size());
    record.offset = static_cast<uint32_t>(out.size());
    record.date = (14 << 9) | (6 << 5) | 15;
    record.external = attr | uint32_t{mode} << 16;
    record.madeBy = mode ? zip::kHostUnix << 8 | 20 : 20;
    std::vector<uint8_t> header = zip::LocalHeader(record);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), content.begin(), content.end());
    zip::AppendCentralEntry(directory, record);
  }
  uint32_t at = static_cast<uint32_t>(out.size());
  uint32_t size = static_cast<uint32_t>(directory.size());
  zip::AppendEndRecord(directory, static_cast<uint16_t>(members.size()), size, at);
  out.insert(out.end(), directory.begin(), directory.end());
  return std::string(out.begin(), out.end());
}

class ZipTest : public ::testing::Test {
 protected:
  ZipTest() : machine_({.folders = {"prod", "arc", "tmp", "out", "outside"}}) {}

  RunResult Pkzip(const std::string& tail, const std::string& folder = "prod") {
    return RunArchiver(machine_, "PKZIP.EXE", tail, folder);
  }
  RunResult Pkunzip(const std::string& tail, const std::string& folder = "out") {
    return RunArchiver(machine_, "PKUNZIP.EXE", tail, folder);
  }
  Output InFolder(const std::string& folder, const std::string& command) {
    return RunCommand("cd " + Quoted(machine_.Host(folder)) + " && " + command);
  }
  int LinksIn(const std::string& folder) {
    int links = 0;
    for (const auto& entry : fs::recursive_directory_iterator(machine_.Host(folder)))
      links += entry.is_symlink();
    return links;
  }
  static std::vector<std::string> LinesWith(const std::string& text, const std::string& word) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(text))
      if (line.find(word) != std::string::npos) found.push_back(line);
    return found;
  }

  TempMachine machine_;
};

TEST_F(ZipTest, InfoZipTestsCleanWhatPkzipWritesAtEveryLevel) {
  MakeSampleTree(machine_, "prod");
  for (std::string level : {"", "-e0 ", "-es ", "-ef ", "-en ", "-ex "}) {
    SCOPED_TRACE(level);
    ExpectRan(Pkzip("-p -r -wHSR " + level + "C:\\ARC\\P.ZIP *.*"));
    Output test = RunCommand("unzip -t " + Quoted(machine_.Host("arc/P.ZIP")));
    EXPECT_EQ(test.status, 0) << test.out << test.err;
    Output info = RunCommand("zipinfo " + Quoted(machine_.Host("arc/P.ZIP")));
    EXPECT_EQ(LinesWith(info.out, "defN").empty(), level == "-e0 ") << info.out;
    std::remove(machine_.Host("arc/P.ZIP").c_str());
  }
}

// Info-ZIP's unzip reads the host's permission bits and the directories
// from what PKZIP wrote.
TEST_F(ZipTest, InfoZipExtractsWhatPkzipWrites) {
  MakeSampleTree(machine_, "prod");
  TreeState packed = Snapshot(machine_, "prod");
  ExpectRan(Pkzip("-p -r -wHSR C:\\ARC\\P.ZIP *.*"));
  Output unzip = InFolder("out", "unzip -q " + Quoted(machine_.Host("arc/P.ZIP")));
  ASSERT_EQ(unzip.status, 0) << unzip.err;
  TreeState unzipped = Snapshot(machine_, "out");
  ASSERT_EQ(unzipped.size(), packed.size());
  for (const auto& [path, state] : packed) {
    SCOPED_TRACE(path);
    EXPECT_EQ(unzipped[path].content, state.content);
    EXPECT_EQ(unzipped[path].permissions, state.permissions);
    EXPECT_EQ(unzipped[path].directory, state.directory);
  }
}

TEST_F(ZipTest, PkunzipExtractsWhatInfoZipWrites) {
  MakeSampleTree(machine_, "prod");
  chmod(machine_.Host("prod/READONLY.TXT").c_str(), 0644);  // zip would keep it unwritable
  TreeState source = Snapshot(machine_, "prod");
  const char* commands[] = {"zip -q -r ../arc/P.ZIP .", "zip -q -r -0 ../arc/P.ZIP .",
                            "zip -q -r - . > ../arc/P.ZIP"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    std::remove(machine_.Host("arc/P.ZIP").c_str());
    ASSERT_EQ(InFolder("prod", command).status, 0);
    RunCommand("rm -rf " + Quoted(machine_.Host("out")) + " && mkdir " +
               Quoted(machine_.Host("out")));
    ExpectRan(Pkunzip("-d C:\\ARC\\P.ZIP"));
    TreeState out = Snapshot(machine_, "out");
    ASSERT_EQ(out.size(), source.size());
    for (const auto& [path, state] : source) {
      SCOPED_TRACE(path);
      EXPECT_EQ(out[path].content, state.content);
      EXPECT_EQ(out[path].directory, state.directory);
      EXPECT_EQ(out[path].permissions, state.permissions);
      // zip rounds odd seconds up, DOS down: the dates differ by a step at most.
      if (!state.directory) {
        EXPECT_LE(out[path].time - state.time, 1u);
      }
    }
  }
}

TEST_F(ZipTest, OneLinePerFileAndASummary) {
  MakeSampleTree(machine_, "prod");
  RunResult pack = Pkzip("-p -r -wHSR C:\\ARC\\P.ZIP *.*");
  ExpectRan(pack);
  EXPECT_EQ(LinesWith(pack.output, "Adding: ").size(), 15u) << pack.output;
  EXPECT_EQ(LinesWith(pack.output, "Adding: SUB\\B.DAT  deflated").size(), 1u) << pack.output;
  EXPECT_EQ(LinesWith(pack.output, "Adding: SUB\\DEEP\\NOISE.BIN  stored").size(), 1u);
  EXPECT_EQ(LinesWith(pack.output, "15 members added").size(), 1u);
  RunResult unpack = Pkunzip("-d C:\\ARC\\P.ZIP");
  ExpectRan(unpack);
  EXPECT_EQ(LinesWith(unpack.output, "  Inflating: SUB\\B.DAT").size(), 1u) << unpack.output;
  EXPECT_EQ(LinesWith(unpack.output, " Extracting: SUB\\DEEP\\NOISE.BIN").size(), 1u);
  EXPECT_EQ(LinesWith(unpack.output, "11 files extracted").size(), 1u);
}

// A member too large to hold in memory whole goes through the streams.
TEST_F(ZipTest, AMemberLargerThanTheMemoryLimitIsStreamed) {
  std::string block;
  for (int i = 0; i < 4000; ++i) block += "line " + std::to_string(i) + "\n";
  std::string big;
  for (uint32_t i = 0; big.size() <= zip::kWholeLimit / 2; ++i) big += std::to_string(i) + block;
  // Zeros at the end: the last packed block unpacks to far more than one
  // output block, which the inflater must hand over after its input ends.
  big.resize(zip::kWholeLimit + 4096, '\0');
  machine_.WriteFile("prod/BIG.DAT", big);
  ExpectRan(Pkzip("C:\\ARC\\P.ZIP BIG.DAT"));
  EXPECT_EQ(RunCommand("unzip -tq " + Quoted(machine_.Host("arc/P.ZIP"))).status, 0);
  ExpectRan(Pkunzip("C:\\ARC\\P.ZIP"));
  EXPECT_TRUE(machine_.ReadFile("out/BIG.DAT") == big);
}

// More than 65,535 members: the count goes in a ZIP64 end record, which
// Info-ZIP reads, and PKUNZIP too; a crafted one of a few members as well.
TEST_F(ZipTest, MoreThan65535MembersAreCountedInAZip64EndRecord) {
  namespace archivers = qel::archivers;
  struct Quiet final : archivers::PackProgress {
    void Stored(std::size_t, std::string_view) override {}
    void Unreadable(std::size_t, dos::ErrorCode) override {}
    void Skipped(std::size_t, std::string_view) override {}
  } progress;
  std::vector<archivers::PackItem> items(zip::kMostMembers + 100);
  for (std::size_t i = 0; i < items.size(); ++i) {
    char name[24];  // not "D" + std::to_string(i), which GCC 12 warns of wrongly
    std::snprintf(name, sizeof name, "D%zu", i);
    items[i].member.name = name;
    items[i].member.directory = true;
    items[i].member.attr = dos::DosAttr(dos::DosAttr::kDirectory);
  }
  archivers::DiskRoom room("C:\\ARC\\MANY.ZIP");
  zip::ZipEngine engine;
  ASSERT_TRUE(
      engine.Write("C:\\ARC\\MANY.ZIP", room, items, nullptr, archivers::PackSettings{}, progress)
          .ok());
  EXPECT_EQ(RunCommand("unzip -tq " + Quoted(machine_.Host("arc/MANY.ZIP"))).status, 0);
  archivers::Outcome opened;
  auto reader = engine.Open("C:\\ARC\\MANY.ZIP", opened);
  ASSERT_TRUE(reader) << opened.message;
  EXPECT_EQ(reader->Members().size(), items.size());

  // Three members, but the end record says 0xFFFF: the ZIP64 one counts.
  std::string three = StoredZip({{"A.TXT", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}});
  std::vector<uint8_t> end(three.end() - zip::kEndSize, three.end());
  std::vector<uint8_t> records;
  zip::AppendZip64End(records, 3, zip::kEndDirectorySize.Get(end),
                      zip::kEndDirectoryOffset.Get(end));
  zip::kEndEntries.Put(end, zip::kMostMembers);
  zip::kEndDiskEntries.Put(end, zip::kMostMembers);
  records.insert(records.end(), end.begin(), end.end());
  machine_.WriteFile("arc/THREE.ZIP", three.substr(0, three.size() - zip::kEndSize) +
                                          std::string(records.begin(), records.end()));
  EXPECT_EQ(RunCommand("unzip -tq " + Quoted(machine_.Host("arc/THREE.ZIP"))).status, 0);
  ExpectRan(Pkunzip("C:\\ARC\\THREE.ZIP"));
  EXPECT_EQ(machine_.ReadFile("out/C.TXT"), "c");
}

// PKZIP at work on a file large enough to take a while, stopped by a signal
// once its new archive shows in the temporary directory.
struct Stopped {
  bool seen = false;    // the new archive was in the temporary directory
  bool placed = false;  // the archive's own place was written to by then
  bool hung = false;    // PKZIP did not end, and was killed
  int status = 0;
};

Stopped StopWhileBuilding(TempMachine& machine, int signal) {
  std::mt19937 random(3);
  std::string noise(zip::kWholeLimit + (8 << 20), '\0');
  for (char& c : noise) c = static_cast<char>(random() % 10 + '0');
  machine.WriteFile("prod/BIG.DAT", noise);
  std::string program = ProgramPath("PKZIP.EXE");
  std::string drives = "QELDRIVES=C=" + machine.root();
  char* environment[] = {drives.data(), nullptr};
  pid_t child = fork();
  if (child == 0) {
    if (chdir(machine.Host("prod").c_str()) == 0)
      execle(program.c_str(), program.c_str(), "-bC:\\TMP\\", "C:\\ARC\\P.ZIP", "BIG.DAT", nullptr,
             environment);
    _exit(127);
  }
  Stopped stopped;
  for (int i = 0; i < 2000 && !stopped.seen; ++i) {
    stopped.seen = Snapshot(machine, "tmp").size() == 1;
    if (!stopped.seen) usleep(5000);
  }
  stopped.placed = machine.Exists("arc/P.ZIP");
  kill(child, signal);
  // A bound against a PKZIP that hangs in its end.
  bool ended = false;
  for (int i = 0; i < 6000 && !ended; ++i) {
    ended = waitpid(child, &stopped.status, WNOHANG) == child;
    if (!ended) usleep(5000);
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &stopped.status, 0);
    stopped.hung = true;
  }
  return stopped;
}

// Seen from outside while it runs: the new archive grows in the temporary
// directory, not in the archive's place; ended by a signal, PKZIP leaves
// neither behind, and the file it was packing stays.
TEST_F(ZipTest, TheTemporaryDirectoryHoldsTheArchiveWhileItIsBuilt) {
  Stopped run = StopWhileBuilding(machine_, SIGTERM);
  ASSERT_FALSE(run.hung) << "PKZIP did not end";
  EXPECT_TRUE(run.seen) << "no file in the temporary directory";
  EXPECT_FALSE(run.placed) << "the archive's place was written to while it was built";
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 255) << run.status;
  EXPECT_EQ(Snapshot(machine_, "tmp"), TreeState{});
  EXPECT_FALSE(machine_.Exists("arc/P.ZIP"));
  EXPECT_TRUE(machine_.Exists("prod/BIG.DAT"));
}

// Ctrl-C stops PKZIP the same way, and it then ends by Ctrl-C itself, so
// that QEL sees an archiver ended by Ctrl-C.
TEST_F(ZipTest, CtrlCWhileItBuildsLeavesNoArchiveAndEndsByCtrlC) {
  Stopped run = StopWhileBuilding(machine_, SIGINT);
  ASSERT_FALSE(run.hung) << "PKZIP did not end";
  EXPECT_TRUE(run.seen) << "no file in the temporary directory";
  EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << run.status;
  EXPECT_EQ(Snapshot(machine_, "tmp"), TreeState{});
  EXPECT_FALSE(machine_.Exists("arc/P.ZIP"));
  EXPECT_TRUE(machine_.Exists("prod/BIG.DAT"));
}

// Hidden and system files (and hidden directories) are packed only when
// -w names them, read-only files too; a search finds no others, as on DOS.
TEST_F(ZipTest, TheIncludeSwitchNamesTheHiddenSystemAndReadOnlyFilesTaken) {
  MakeSampleTree(machine_, "prod");
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"-wH ", {"HIDDEN.TXT", "HIDEDIR/IN.TXT"}},
      {"-wS ", {"SYSTEM.SYS"}},
      {"-wR ", {"READONLY.TXT"}},
      {"-wHSR ", {"HIDDEN.TXT", "HIDEDIR/IN.TXT", "SYSTEM.SYS", "READONLY.TXT"}},
  };
  for (const auto& [with, special] : cases) {
    SCOPED_TRACE(with);
    std::remove(machine_.Host("arc/P.ZIP").c_str());
    RunResult run = Pkzip("-p -r " + with + "C:\\ARC\\P.ZIP *.*");
    ExpectRan(run);
    bool readOnly = std::find(special.begin(), special.end(), "READONLY.TXT") != special.end();
    EXPECT_EQ(LinesWith(run.output, "1 read-only file left out").size(), readOnly ? 0u : 1u);
    Output listing = RunCommand("unzip -Z1 " + Quoted(machine_.Host("arc/P.ZIP")));
    for (const char* name : {"HIDDEN.TXT", "HIDEDIR/IN.TXT", "SYSTEM.SYS", "READONLY.TXT"}) {
      bool wanted = std::find(special.begin(), special.end(), name) != special.end();
      EXPECT_EQ(LinesWith(listing.out, name).size(), wanted ? 1u : 0u) << name;
    }
    EXPECT_EQ(LinesWith(listing.out, "SUB/B.DAT").size(), 1u);
  }
}

// The folders of a tree are searched side by side: the members still come
// in the walk's order (a folder's files by name, then its sub-folders), and
// a mask that is not "*.*" still reaches the folders it does not match.
TEST_F(ZipTest, ARecursiveMaskFindsItsFilesInEveryFolderInTheWalksOrder) {
  for (const char* file : {"B.TXT", "A.DAT", "A.TXT", "Z/Y.TXT", "Z/X/W.TXT", "Z/X/W.DAT",
                           "M/N.TXT", "M/O/P/Q.TXT", "M/O/R.BIN", "C/D/E/F/G.TXT"})
    PutFile(machine_, std::string("prod/") + file, file, qeltest::SampleTime());
  const struct {
    const char* mask;
    std::vector<std::string> members;
  } cases[] = {
      {"*.TXT",
       {"A.TXT", "B.TXT", "C/D/E/F/G.TXT", "M/N.TXT", "M/O/P/Q.TXT", "Z/Y.TXT", "Z/X/W.TXT"}},
      {"*.*",
       {"A.DAT", "A.TXT", "B.TXT", "C/", "C/D/", "C/D/E/", "C/D/E/F/", "C/D/E/F/G.TXT", "M/",
        "M/N.TXT", "M/O/", "M/O/R.BIN", "M/O/P/", "M/O/P/Q.TXT", "Z/", "Z/Y.TXT", "Z/X/",
        "Z/X/W.DAT", "Z/X/W.TXT"}},
  };
  for (const auto& [mask, members] : cases) {
    SCOPED_TRACE(mask);
    std::remove(machine_.Host("arc/P.ZIP").c_str());
    ExpectRan(Pkzip(std::string("-p -r C:\\ARC\\P.ZIP ") + mask));
    Output listing = RunCommand("unzip -Z1 " + Quoted(machine_.Host("arc/P.ZIP")));
    EXPECT_EQ(LinesWith(listing.out, ""), members);
  }
}

TEST_F(ZipTest, WithoutDirectoriesEveryFileLandsInTheCurrentOne) {
  MakeSampleTree(machine_, "prod");
  ExpectRan(Pkzip("-p -r -wHSR C:\\ARC\\P.ZIP *.*"));
  ExpectRan(Pkunzip("C:\\ARC\\P.ZIP"));
  TreeState out = Snapshot(machine_, "out");
  EXPECT_TRUE(out.count("B.DAT"));
  EXPECT_TRUE(out.count("NOISE.BIN"));
  EXPECT_TRUE(
      std::none_of(out.begin(), out.end(), [](const auto& e) { return e.second.directory; }));
}

// An archive from DOS carries attributes but no permission bits: programs
// are made executable, the rest keep the bits a new file gets.
TEST_F(ZipTest, WithoutPermissionBitsProgramsAreMadeExecutable) {
  machine_.WriteFile("arc/DOS.ZIP", StoredZip({{"RUN.EXE", "MZ"},
                                               {"GO.BAT", "echo"},
                                               {"TOOL.COM", "\xC3"},
                                               {"README.TXT", "text"},
                                               {"SECRET.TXT", "hidden", 0x23}}));
  ExpectRan(Pkunzip("C:\\ARC\\DOS.ZIP"));
  TreeState out = Snapshot(machine_, "out");
  uint16_t plain = out["README.TXT"].permissions;
  EXPECT_EQ(plain & 0111, 0);
  for (const char* program : {"RUN.EXE", "GO.BAT", "TOOL.COM"})
    EXPECT_EQ(out[program].permissions, plain | ((plain & 0444) >> 2)) << program;
  EXPECT_EQ(out["SECRET.TXT"].attr, 0x23);
  EXPECT_EQ(out["SECRET.TXT"].permissions, plain & ~0200);
}

// bsdtar and Python's zipfile write the Unix mode with no DOS bits at all:
// a file its owner may not write comes out read-only all the same.
TEST_F(ZipTest, UnixPermissionBitsWithoutDosBitsAreRestored) {
  machine_.WriteFile("arc/UNIX.ZIP", StoredZip({{"tools/", "", 0x10, 040555},
                                                {"tools/run.sh", "#!/bin/sh", 0, 0100555},
                                                {"notes.txt", "keep", 0, 0100444},
                                                {"plain.txt", "edit", 0, 0100644},
                                                {"shared.txt", "all", 0, 0100666}}));
  ExpectRan(Pkunzip("-d C:\\ARC\\UNIX.ZIP"));
  ExpectUnixModesKept(Snapshot(machine_, "out"));
}

// Random data does not shrink: whole and streamed, it is stored, and the
// archive is barely larger than the files.
TEST_F(ZipTest, AMemberDeflateDoesNotShrinkIsStored) {
  std::mt19937 random(7);
  std::string small(100000, '\0'), large(zip::kWholeLimit + (1 << 20), '\0');
  for (std::string* data : {&small, &large})
    for (char& c : *data) c = static_cast<char>(random());
  machine_.WriteFile("prod/SMALL.BIN", small);
  machine_.WriteFile("prod/LARGE.BIN", large);
  machine_.WriteFile("prod/TEXT.TXT", std::string(50000, 'a'));
  RunResult pack = Pkzip("C:\\ARC\\P.ZIP *.*");
  ExpectRan(pack);
  EXPECT_EQ(LinesWith(pack.output, "SMALL.BIN  stored").size(), 1u) << pack.output;
  EXPECT_EQ(LinesWith(pack.output, "LARGE.BIN  stored").size(), 1u) << pack.output;
  EXPECT_EQ(LinesWith(pack.output, "TEXT.TXT  deflated").size(), 1u) << pack.output;
  std::string archive = machine_.ReadFile("arc/P.ZIP");
  EXPECT_LT(archive.size(), small.size() + large.size() + 1000);
  EXPECT_EQ(RunCommand("unzip -tq " + Quoted(machine_.Host("arc/P.ZIP"))).status, 0);
  ExpectRan(Pkunzip("C:\\ARC\\P.ZIP"));
  EXPECT_TRUE(machine_.ReadFile("out/LARGE.BIN") == large);
  EXPECT_TRUE(machine_.ReadFile("out/SMALL.BIN") == small);
  EXPECT_EQ(machine_.ReadFile("out/TEXT.TXT"), std::string(50000, 'a'));
}

TEST_F(ZipTest, NamesReachingOutsideTheCurrentDirectoryAreRefused) {
  machine_.WriteFile("arc/EVIL.ZIP", StoredZip({{"../up.txt", "1"},
                                                {"/abs.txt", "2"},
                                                {"C:drive.txt", "3"},
                                                {"sub/../../up2.txt", "4"},
                                                {"\\back.txt", "5"},
                                                {"good/fine.txt", "6"}}));
  RunResult run = Pkunzip("-d C:\\ARC\\EVIL.ZIP");
  ExpectRan(run, 1);
  EXPECT_EQ(LinesWith(run.errors, "Refused").size(), 5u) << run.errors;
  EXPECT_EQ(machine_.ReadFile("out/good/fine.txt"), "6");
  TreeState everything = Snapshot(machine_, "");
  for (const auto& [path, state] : everything) {
    if (!state.directory) {
      EXPECT_TRUE(path.rfind("arc/", 0) == 0 || path == "out/good/fine.txt") << path;
    }
  }
}

// A link member (Unix mode 0120777, its target the data) is made as a link
// once every other member is written, and none leads outside the folder:
// not by its target, nor back out of another link of the archive ("D1/D2"
// is inside, but ".." out of it is not where the text says). No member is
// written through a link, and a link in a member's place gives it its place.
TEST_F(ZipTest, LinksAreMadeLastNeverFollowedAndNeverLeadOutside) {
  constexpr uint16_t kLink = 0120777;
  machine_.WriteFile("outside/SECRET.TXT", "secret");
  machine_.WriteFile("out/OLD.TXT", "an old file");
  fs::create_symlink(machine_.Host("outside/SECRET.TXT"), machine_.Host("out/PRE"));
  fs::create_symlink("nowhere", machine_.Host("out/DANGLING"));
  machine_.WriteFile("arc/LINKS.ZIP",
                     StoredZip({{"sub/deep/f.txt", "data", 0x20, 0100644},
                                {"up", "../x", 0x20, kLink},
                                {"abs", "/etc/passwd", 0x20, kLink},
                                {"drive", "C:x", 0x20, kLink},
                                {"sub/inside", "../sub/./deep/f.txt", 0x20, kLink},
                                {"hop", "sub/deep", 0x20, kLink},
                                {"escape", "hop/../..", 0x20, kLink},
                                {"through", "sub", 0x20, kLink},
                                {"through/x.txt", "through a link?", 0x20, 0100644},
                                {"OLD.TXT", "sub/deep/f.txt", 0x20, kLink},
                                {"PRE", "sub", 0x20, kLink},
                                {"DANGLING", "sub", 0x20, kLink}}));
  RunResult run = Pkunzip("-d C:\\ARC\\LINKS.ZIP");
  ExpectRan(run, 54);  // "through" cannot take the place of a folder: PKUNZIP's "cannot write"
  EXPECT_EQ(LinesWith(run.errors, "through: cannot make the link").size(), 1u) << run.errors;
  for (const char* refused : {"up", "abs", "drive", "escape"}) {
    EXPECT_EQ(LinesWith(run.errors, std::string("Refused ") + refused + ": a link").size(), 1u)
        << refused << run.errors;
    EXPECT_FALSE(fs::exists(fs::symlink_status(machine_.Host("out/") + refused))) << refused;
  }
  auto target = [&](const std::string& name) {
    std::error_code error;
    return fs::read_symlink(machine_.Host("out/" + name), error).string();
  };
  EXPECT_EQ(target("sub/inside"), "../sub/./deep/f.txt");
  EXPECT_EQ(target("hop"), "sub/deep");
  EXPECT_EQ(target("OLD.TXT"), "sub/deep/f.txt");  // the file gave its place to the link
  EXPECT_EQ(target("PRE"), "sub");                 // and so did the links that were there
  EXPECT_EQ(target("DANGLING"), "sub");
  EXPECT_EQ(machine_.ReadFile("out/sub/inside"), "data");
  // "through/x.txt" made a folder of its own, which the link does not replace.
  EXPECT_EQ(machine_.ReadFile("out/through/x.txt"), "through a link?");
  EXPECT_FALSE(fs::is_symlink(machine_.Host("out/through")));
  EXPECT_FALSE(machine_.Exists("out/sub/x.txt"));
  EXPECT_EQ(LinksIn("outside"), 0);
  EXPECT_EQ(machine_.ReadFile("outside/SECRET.TXT"), "secret");
  EXPECT_EQ(LinesWith(run.output, "Linking: ").size(), 5u) << run.output;
}

// Unpacked, a member named like one of QEL's temporaries, swap files or run
// records would never be packed again: it is refused, the rest extracted.
TEST_F(ZipTest, MembersNamedLikeOurOwnFilesAreRefused) {
  machine_.WriteFile("arc/OWN.ZIP", StoredZip({{"QEL$$$$$.SW1", "1"},
                                               {"sub/~Q0A0B0C.001", "2"},
                                               {"QEL$PROD.RUN", "3"},
                                               {"sub/fine.txt", "4"}}));
  RunResult run = Pkunzip("-d C:\\ARC\\OWN.ZIP");
  ExpectRan(run, 1);
  EXPECT_EQ(LinesWith(run.errors, "a name QEL keeps for its own files").size(), 3u) << run.errors;
  EXPECT_EQ(machine_.ReadFile("out/sub/fine.txt"), "4");
  for (const char* refused : {"out/QEL$$$$$.SW1", "out/sub/~Q0A0B0C.001", "out/QEL$PROD.RUN"})
    EXPECT_FALSE(machine_.Exists(refused)) << refused;
}

// A ZIP made on Unix may hold two names that are one file to DOS: the
// second is refused, naming both, and never written into the first's file.
TEST_F(ZipTest, TwoMembersThatAreOneFileToDosAreNotBothWritten) {
  machine_.WriteFile("arc/CASE.ZIP", StoredZip({{"UPPER.TXT", "upper"},
                                                {"upper.txt", "lower"},
                                                {"sub/a.txt", "first"},
                                                {"SUB/A.TXT", "second"},
                                                {"OTHER.TXT", "other"}}));
  RunResult run = Pkunzip("-d -n C:\\ARC\\CASE.ZIP");
  ExpectRan(run, 1);
  EXPECT_EQ(LinesWith(run.errors, "Refused").size(), 2u) << run.errors;
  EXPECT_NE(run.errors.find("upper.txt: one file to DOS with UPPER.TXT"), std::string::npos)
      << run.errors;
  TreeState out = Snapshot(machine_, "out");
  EXPECT_EQ(out["UPPER.TXT"].content, "upper");
  EXPECT_EQ(out["sub/a.txt"].content, "first");
  EXPECT_EQ(out["OTHER.TXT"].content, "other");
  EXPECT_EQ(out.size(), 4u) << "a second file or a temporary was left";
}

class DamagedZipTest : public ZipTest {
 protected:
  // Two members: a stored text and a deflated one.
  std::string Packed() {
    machine_.WriteFile("prod/PLAIN.TXT", "plain text, stored\n");
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + "\n";
    machine_.WriteFile("prod/PACKED.TXT", text);
    ExpectRan(Pkzip("-e0 C:\\ARC\\P.ZIP PLAIN.TXT"));
    ExpectRan(Pkzip("C:\\ARC\\P.ZIP PACKED.TXT"));
    return machine_.ReadFile("arc/P.ZIP");
  }
};

TEST_F(DamagedZipTest, ACutShortArchiveIsReported) {
  std::string archive = Packed();
  machine_.WriteFile("arc/P.ZIP", archive.substr(0, archive.size() * 2 / 3));
  RunResult run = Pkunzip("-d C:\\ARC\\P.ZIP");
  ExpectRan(run, 51);
  EXPECT_NE(run.errors.find("cut short"), std::string::npos) << run.errors;
  EXPECT_EQ(Snapshot(machine_, "out"), TreeState{});
}

TEST_F(DamagedZipTest, AMemberFailingItsCheckIsNotLeftBehind) {
  const std::pair<std::string, std::function<void(std::string&)>> damages[] = {
      {"a changed byte of a stored member",
       [](std::string& a) { a[a.find("plain text") + 3] ^= 1; }},
      {"a changed byte of a deflated member",
       [](std::string& a) { a[a.find("PACKED.TXT") + 10 + 40] ^= 0x55; }},
      {"a wrong size in the directory",
       [](std::string& a) {
         std::size_t central = a.find("PK\x01\x02");
         central = a.find("PK\x01\x02", central + 4);  // the deflated member's
         a[central + zip::kCentral.unpacked.at] ^= 0x10;
       }},
  };
  std::string archive = Packed();
  for (const auto& [damage, apply] : damages) {
    SCOPED_TRACE(damage);
    std::string broken = archive;
    apply(broken);
    machine_.WriteFile("arc/P.ZIP", broken);
    RunCommand("rm -rf " + Quoted(machine_.Host("out")) + " && mkdir " +
               Quoted(machine_.Host("out")));
    RunResult run = Pkunzip("-d C:\\ARC\\P.ZIP");
    ExpectRan(run, 2);
    TreeState out = Snapshot(machine_, "out");
    EXPECT_EQ(out.size(), 1u) << run.output;
    EXPECT_NE(run.errors.find(": "), std::string::npos) << run.errors;
  }
}

TEST_F(DamagedZipTest, AFileThatFailsDoesNotReplaceTheOneOnTheDisk) {
  std::string archive = Packed();
  archive[archive.find("plain text") + 3] ^= 1;
  machine_.WriteFile("arc/P.ZIP", archive);
  PutFile(machine_, "out/PLAIN.TXT", "the old one\n", SampleTime(-100));
  ExpectRan(Pkunzip("-d C:\\ARC\\P.ZIP"), 2);
  EXPECT_EQ(machine_.ReadFile("out/PLAIN.TXT"), "the old one\n");
  EXPECT_EQ(Snapshot(machine_, "out").size(), 2u) << "a temporary file was left behind";
}

TEST_F(DamagedZipTest, WhatIsNoZipArchiveIsRefused) {
  machine_.WriteFile("arc/P.ZIP", std::string(5000, 'x'));
  ExpectRan(Pkunzip("C:\\ARC\\P.ZIP"), 3);
  MakeSampleTree(machine_, "prod");
  TreeState before = Snapshot(machine_, "prod");
  ExpectRan(Pkzip("-m -p -r C:\\ARC\\P.ZIP *.*"), 3);  // a damaged archive is not built upon
  EXPECT_EQ(Snapshot(machine_, "prod"), before);
  EXPECT_EQ(machine_.ReadFile("arc/P.ZIP"), std::string(5000, 'x'));
}

TEST_F(ZipTest, ExitCodesOfTheUsualFailures) {
  ExpectRan(Pkunzip("-d C:\\ARC\\NONE.ZIP"), 9);
  ExpectRan(Pkzip("-m C:\\ARC\\P.ZIP *.*"), 12);  // an empty folder: nothing to do
  EXPECT_FALSE(machine_.Exists("arc/P.ZIP"));
  ExpectRan(Pkzip(""), 16);
  ExpectRan(Pkunzip("C:\\A.ZIP C:\\B.ZIP"), 10);

  machine_.WriteFile("prod/A.TXT", "a");
  ExpectRan(Pkzip("C:\\ARC\\P.ZIP *.*"));
  chmod(machine_.Host("arc/P.ZIP").c_str(), 0444);
  ExpectRan(Pkzip("-m C:\\ARC\\P.ZIP *.*"), 15);
  EXPECT_TRUE(machine_.Exists("prod/A.TXT"));
}

}  // namespace
}  // namespace qeltest
