// Every kind of archive through its own archivers, driven as QEL drives
// them: what a round trip keeps, what a move deletes and when, update, the
// temporary directory, refused switches. One row per kind (archiver_kinds.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos_files.h"
#include "platform/paths.h"
#include "tests/archive/programs.h"
#include "tests/archivers/archiver_kinds.h"
#include "tests/archivers/archiver_machine.h"

namespace qeltest {
namespace {

class RoundTripTest : public ::testing::TestWithParam<ArchiverKind> {
 protected:
  RoundTripTest() : machine_({.folders = {"prod", "arc", "tmp", "out"}}) {}

  const ArchiverKind& kind() const { return GetParam(); }
  std::string Archive() const { return "C:\\ARC\\PROD." + kind().kind; }
  std::string ArchiveFile() const { return "arc/PROD." + kind().kind; }

  RunResult Pack(PackMode mode, const std::string& folder = "prod",
                 const std::string& drives = "C=%ROOT%", const std::string& archive = "",
                 const std::string& temporary = "C:\\TMP\\") {
    std::string tail =
        PackParameters(kind(), mode, archive.empty() ? Archive() : archive, temporary);
    return RunArchiver(machine_, kind().packer, tail, folder, drives);
  }
  RunResult Unpack(const std::string& folder, const std::string& drives = "C=%ROOT%") {
    return RunArchiver(machine_, kind().unpacker, UnpackParameters(kind(), Archive()), folder,
                       drives);
  }

  // What the kind keeps of a tree: all but what its format cannot hold.
  TreeState Kept(TreeState tree) const {
    for (auto it = tree.begin(); it != tree.end();) {
      if (!kind().permissions) it->second.permissions = 0;
      bool emptyDirectory =
          it->second.directory && std::none_of(tree.begin(), tree.end(), [&](const auto& other) {
            return other.first.rfind(it->first + "/", 0) == 0;
          });
      it = !kind().emptyDirectories && emptyDirectory ? tree.erase(it) : std::next(it);
    }
    return tree;
  }

  // A name as the archive reader lists it: names compare without regard to
  // case (LZH level 2 keeps it, other readers upper-case); the HYP reader
  // keeps the first 12 characters of a name, its directory included.
  std::string ListedName(std::string name) const {
    name = dos::DosUpper(name);
    std::replace(name.begin(), name.end(), '/', '\\');
    return kind().listedNameLimit ? name.substr(0, kind().listedNameLimit) : name;
  }

  static TreeState FilesOnly(const TreeState& tree) {
    TreeState files;
    for (const auto& [path, state] : tree)
      if (!state.directory) files[path] = state;
    return files;
  }

  TempMachine machine_;
};

TEST_P(RoundTripTest, KeepsNamesPathsSizesDatesAttributesAndPermissions) {
  MakeSampleTree(machine_, "prod");
  TreeState before = Snapshot(machine_, "prod");
  ExpectRan(Pack(PackMode::kNew));
  if (kind().packingMoves) {
    EXPECT_EQ(FilesOnly(Snapshot(machine_, "prod")), TreeState{});
  }
  EXPECT_EQ(Snapshot(machine_, "tmp"), TreeState{}) << "the temporary archive was left behind";

  ExpectRan(Unpack("out"));
  TreeState after = Snapshot(machine_, "out");
  EXPECT_EQ(Kept(after), Kept(before));
}

// The project's own directory reader lists what the archiver wrote, so the
// free-space check sees every file at its size.
TEST_P(RoundTripTest, TheArchiveReaderListsEveryFile) {
  MakeSampleTree(machine_, "prod");
  std::map<std::string, long> expected;
  for (const auto& [path, state] : FilesOnly(Snapshot(machine_, "prod")))
    expected[ListedName(path)] = state.size;
  ExpectRan(Pack(PackMode::kNew));
  Output listing = RunArcdir(machine_, Quoted("C:\\ARC\\PROD." + kind().kind));
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::map<std::string, long> listed;
  for (const auto& fields : ArcdirEntries(listing.out)) {
    int code = std::stoi(fields.at(0));
    bool directory = std::stoi(fields.at(6), nullptr, 16) & dos::DosAttr::kDirectory;
    if (code < kind().listedLow || code > kind().listedHigh || fields.at(2).empty() || directory)
      continue;
    std::string path = fields.at(1);
    if (!path.empty() && path.back() != '\\') path += '\\';
    listed[ListedName(path + fields.at(2))] = std::stol(fields.at(3));
  }
  EXPECT_EQ(listed, expected);
}

// The CRCs the formats keep: CRC-32 (ZIP, ARJ, SQZ, HYP) and CRC-16 (LZH).
uint32_t Crc(const std::string& data, int bits) {
  uint32_t crc = bits == 32 ? 0xFFFFFFFF : 0, poly = bits == 32 ? 0xEDB88320 : 0xA001;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ poly : crc >> 1;
  }
  return bits == 32 ? ~crc : crc;
}

// ARCDIR /V, for people: every file with its length and the CRC of its
// contents (read from the format's own header), one totals line, and a
// notice once the archive is cut short.
TEST_P(RoundTripTest, TheListingForPeopleShowsEveryFileWithItsCrcAndACutShortArchive) {
  MakeSampleTree(machine_, "prod");
  // The listing for people shows each name whole, '/' between its parts.
  auto wholeName = [](std::string name) {
    name = dos::DosUpper(name);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
  };
  std::map<std::string, std::string> contents;
  for (const auto& [path, state] : FilesOnly(Snapshot(machine_, "prod")))
    contents[wholeName(path)] = machine_.ReadFile("prod/" + path);
  ExpectRan(Pack(PackMode::kNew));

  Output listing = RunArcdir(machine_, "/V " + Quoted(Archive()));
  ASSERT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> lines = Lines(listing.out);
  ASSERT_GT(lines.size(), 5u) << listing.out;
  EXPECT_EQ(lines[0], "Archive:  " + Archive());
  EXPECT_EQ(lines[1], "Kind:     " + kind().kind);
  std::map<std::string, std::string> listed, expected;
  int members = 0;
  for (std::size_t i = 5; i + 2 < lines.size(); ++i) {
    std::vector<std::string> words = Words(lines[i]);
    ++members;
    if (words.back().back() == '/') continue;  // a directory
    ASSERT_EQ(words.size(), 8u) << lines[i];
    int bits = words[6].size() == 8 ? 32 : 16;
    const std::string& data = contents[wholeName(words[7])];
    char crc[12];
    std::snprintf(crc, sizeof crc, bits == 32 ? "%08X" : "%04X", Crc(data, bits));
    expected[wholeName(words[7])] = std::to_string(data.size()) + " " + crc;
    listed[wholeName(words[7])] = words[0] + " " + words[6];
  }
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(listed.size(), contents.size());
  std::vector<std::string> totals = Words(lines.back());
  EXPECT_EQ(totals.back(), "members");
  EXPECT_EQ(totals.at(totals.size() - 2), std::to_string(members));

  std::string whole = machine_.ReadFile(ArchiveFile());
  machine_.WriteFile(ArchiveFile(), whole.substr(0, whole.size() - 10));
  Output cut = RunArcdir(machine_, "/V " + Quoted(Archive()));
  EXPECT_EQ(cut.status, 7) << cut.err;
  EXPECT_EQ(Lines(cut.out).back(),
            "The archive is cut short: the listing stops before the archive's end.");
}

TEST_P(RoundTripTest, WithoutSubDirectoriesOnlyTheFolderItselfIsPacked) {
  MakeSampleTree(machine_, "prod");
  ExpectRan(Pack(PackMode::kNewFlat));
  TreeState left = Snapshot(machine_, "prod");
  EXPECT_TRUE(left.count("SUB/B.DAT")) << "a file below the folder was packed";
  if (kind().packingMoves) {
    EXPECT_FALSE(left.count("A.TXT"));
  }
  ExpectRan(Unpack("out"));
  TreeState out = Snapshot(machine_, "out");
  EXPECT_TRUE(out.count("A.TXT"));
  EXPECT_TRUE(out.count(".profile"));
  EXPECT_FALSE(out.count("SUB/B.DAT"));
}

// A kind that holds links packs each as a link, to a file, a folder or
// nothing (a move deletes the link, never what it leads to), and unpacks
// it as one; a kind that cannot passes each over with a line that names
// it, which is no failure, and leaves it where it is. None stores a link
// that would lead outside the folder: it stays too.
TEST_P(RoundTripTest, LinksComeBackAsLinksOrStayWhereTheyAre) {
  namespace fs = std::filesystem;
  MakeSampleTree(machine_, "prod");
  machine_.WriteFile("OUTSIDE.TXT", "outside");
  const std::map<std::string, std::string> links = {
      {"TOFILE", "A.TXT"}, {"TODIR", "SUB"}, {"DANGLING", "NOWHERE"}, {"SUB/UP", "../A.TXT"}};
  for (const auto& [name, target] : links)
    fs::create_symlink(target, machine_.Host("prod/" + name));
  fs::create_symlink("../../OUTSIDE.TXT", machine_.Host("prod/SUB/OUT"));
  auto target = [&](const std::string& path) {
    std::error_code error;
    return fs::read_symlink(machine_.Host(path), error).string();
  };

  RunResult pack = Pack(PackMode::kNew);
  ExpectRan(pack);
  EXPECT_EQ(target("prod/SUB/OUT"), "../../OUTSIDE.TXT");
  EXPECT_NE(pack.output.find("Skipping: SUB\\OUT  a "), std::string::npos) << pack.output;
  EXPECT_EQ(machine_.ReadFile("OUTSIDE.TXT"), "outside");
  for (const auto& [name, linked] : links) {
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '/', '\\');
    bool passedOver =
        pack.output.find("Skipping: " + shown + "  a symbolic link") != std::string::npos;
    EXPECT_EQ(passedOver, !kind().links) << name << pack.output;
    if (!kind().links) {
      EXPECT_EQ(target("prod/" + name), linked) << name;
    }
  }

  ExpectRan(Unpack("out"));
  for (const auto& [name, linked] : links)
    EXPECT_EQ(target("out/" + name), kind().links ? linked : "") << name;
  EXPECT_FALSE(fs::exists(fs::symlink_status(machine_.Host("out/SUB/OUT"))));
  // Never the file a link leads to in its place.
  EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(machine_.Host("out/TOFILE"))));
  EXPECT_EQ(machine_.ReadFile("out/A.TXT"), "hello\n");
}

// Update adds new and changed files and keeps the other members as they
// are: a file whose date and size are unchanged is not packed again.
TEST_P(RoundTripTest, UpdateAddsNewAndChangedFilesAndKeepsTheRest) {
  MakeSampleTree(machine_, "prod");
  ExpectRan(Pack(PackMode::kNew));
  ExpectRan(Unpack("prod"));
  PutFile(machine_, "prod/A.TXT", "HELLO\n", SampleTime(1));  // same date and size
  PutFile(machine_, "prod/SUB/B.DAT", "changed\n", SampleTime(40));
  PutFile(machine_, "prod/NEW.TXT", "new\n", SampleTime(41));
  ExpectRan(Pack(PackMode::kUpdate));
  if (kind().packingMoves) {
    EXPECT_EQ(FilesOnly(Snapshot(machine_, "prod")), TreeState{});
  }

  ExpectRan(Unpack("out"));
  EXPECT_EQ(machine_.ReadFile("out/A.TXT"), "hello\n") << "an unchanged member was packed again";
  EXPECT_EQ(machine_.ReadFile("out/SUB/B.DAT"), "changed\n");
  EXPECT_EQ(machine_.ReadFile("out/NEW.TXT"), "new\n");
  EXPECT_EQ(machine_.ReadFile("out/SUB/DEEP/NOISE.BIN").size(), 70000u);
}

// Extracting only new and newer files leaves newer files on the disk alone;
// a kind whose unpacking replaces every file replaces the newer one too.
TEST_P(RoundTripTest, UnpackingReplacesOnlyOlderFiles) {
  MakeSampleTree(machine_, "prod");
  std::string packed = machine_.ReadFile("prod/SUB/B.DAT");
  ExpectRan(Pack(PackMode::kNew));
  PutFile(machine_, "out/A.TXT", "newer\n", SampleTime(100));
  PutFile(machine_, "out/SUB/B.DAT", "older\n", SampleTime(-20));
  PutFile(machine_, "out/READONLY.TXT", "older, read-only\n", SampleTime(-20),
          dos::DosAttr(dos::DosAttr::kReadOnly));
  ExpectRan(Unpack("out"));
  EXPECT_EQ(machine_.ReadFile("out/A.TXT"), kind().unpackKeepsNewer ? "newer\n" : "hello\n");
  EXPECT_EQ(machine_.ReadFile("out/SUB/B.DAT"), packed);
  EXPECT_EQ(machine_.ReadFile("out/READONLY.TXT"), "read only\n");
  EXPECT_EQ(Snapshot(machine_, "out").count("READONLY.TXT"), 1u);
}

// A full drive: the new archive cannot be written, and nothing is moved.
TEST_P(RoundTripTest, AMoveOntoAFullDriveDeletesNothing) {
  MakeSampleTree(machine_, "prod");
  TreeState before = Snapshot(machine_, "prod");
  RunResult run = Pack(PackMode::kNew, "prod", "C=%ROOT%;D=%ROOT%/arc,free=4k",
                       "D:\\PROD." + kind().kind, "D:\\");
  EXPECT_FALSE(run.timedOut);
  EXPECT_NE(run.exitStatus, 0) << run.output;
  EXPECT_EQ(Snapshot(machine_, "prod"), before);
  EXPECT_EQ(Snapshot(machine_, "arc"), TreeState{});
}

// The old archive stays whole when the new one cannot take its place.
TEST_P(RoundTripTest, AMoveIntoAReadOnlyArchiveFolderDeletesNothing) {
  MakeSampleTree(machine_, "prod");
  ExpectRan(Pack(PackMode::kNewFlat));
  std::string old = machine_.ReadFile(ArchiveFile());
  PutFile(machine_, "prod/NEW.TXT", "new\n", SampleTime(41));
  TreeState before = Snapshot(machine_, "prod");
  {
    ReadOnlyFolder locked(machine_.Host("arc"));
    if (!locked.ok()) GTEST_SKIP() << "this file system cannot make a folder read-only for root";
    RunResult run = Pack(PackMode::kUpdate);
    EXPECT_FALSE(run.timedOut);
    EXPECT_NE(run.exitStatus, 0) << run.output;
  }
  EXPECT_EQ(Snapshot(machine_, "prod"), before);
  EXPECT_EQ(machine_.ReadFile(ArchiveFile()), old);
  EXPECT_EQ(Snapshot(machine_, "tmp"), TreeState{});
}

// The temporary directory is on a drive of its own: with no room there the
// archive cannot be built; with room there but none left beside the old
// archive it cannot be put in place. Either way the old archive is whole.
TEST_P(RoundTripTest, TheNewArchiveIsBuiltInTheTemporaryDirectory) {
  if (kind().temporarySwitch.empty())
    GTEST_SKIP() << kind().kind << " takes no temporary directory";
  MakeSampleTree(machine_, "prod");
  ExpectRan(Pack(PackMode::kNewFlat));
  std::string old = machine_.ReadFile(ArchiveFile());
  PutFile(machine_, "prod/NEW.TXT", "new\n", SampleTime(41));
  TreeState before = Snapshot(machine_, "prod");

  RunResult noRoomToBuild =
      Pack(PackMode::kUpdate, "prod", "C=%ROOT%;T=%ROOT%/tmp,free=0", "", "T:\\");
  EXPECT_NE(noRoomToBuild.exitStatus, 0) << noRoomToBuild.output;
  RunResult noRoomToPlace =
      Pack(PackMode::kUpdate, "prod", "C=%ROOT%/prod;A=%ROOT%/arc,free=0;T=%ROOT%/tmp",
           "A:\\PROD." + kind().kind, "T:\\");
  EXPECT_NE(noRoomToPlace.exitStatus, 0) << noRoomToPlace.output;
  EXPECT_EQ(Snapshot(machine_, "prod"), before);
  EXPECT_EQ(machine_.ReadFile(ArchiveFile()), old);
  EXPECT_EQ(Snapshot(machine_, "tmp"), TreeState{});
  EXPECT_EQ(Snapshot(machine_, "arc").size(), 1u);

  // With room on both drives the archive built on T: takes its place on C:.
  ExpectRan(Pack(PackMode::kUpdate, "prod", "C=%ROOT%;T=%ROOT%/tmp", "", "T:\\"));
  EXPECT_EQ(Snapshot(machine_, "tmp"), TreeState{});
  EXPECT_EQ(Snapshot(machine_, "arc").size(), 1u);
  ExpectRan(Unpack("out"));
  EXPECT_EQ(machine_.ReadFile("out/NEW.TXT"), "new\n");
  EXPECT_EQ(machine_.ReadFile("out/A.TXT"), "hello\n");
}

// A file that another program holds with sharing denied is in use: not
// stored when it cannot be read, never deleted by a move, and no failure of
// the run. One held without a deny is packed and moved as any other.
TEST_P(RoundTripTest, AFileAnotherProgramHoldsIsInUseAndStaysWhereItIs) {
  const struct {
    uint8_t mode;
    bool stored;     // the archiver can read it
    bool undeleted;  // a move cannot delete it
  } holders[] = {
      {dos::kOpenReadWrite | dos::kDenyAll, false, true},
      {dos::kOpenRead | dos::kDenyWrite, true, true},
      {dos::kOpenRead, true, false},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(int{holder.mode});
    MakeSampleTree(machine_, "prod");
    // Hidden and system, as the launcher's swap file is.
    PutFile(machine_, "prod/SUB/HELD.DAT", "held\n", SampleTime(30),
            dos::DosAttr(dos::DosAttr::kHidden | dos::DosAttr::kSystem | dos::DosAttr::kArchive));
    TreeState before = Snapshot(machine_, "prod");
    auto held = dos::Files().Open(dos::DosPath("C:\\PROD\\SUB\\HELD.DAT"), holder.mode);
    ASSERT_TRUE(held.ok());
    RunResult run = Pack(PackMode::kNew);
    dos::Files().Close(held.value);
    ExpectRan(run);

    TreeState left = Snapshot(machine_, "prod");
    bool moved = !left.count("A.TXT");
    if (kind().packingMoves) {
      EXPECT_TRUE(moved);
    }
    bool kept = !holder.stored || holder.undeleted || !moved;
    bool told = run.output.find("HELD.DAT  in use by another program") != std::string::npos;
    EXPECT_EQ(told, !holder.stored || (holder.undeleted && moved)) << run.output;
    EXPECT_EQ(left.count("SUB/HELD.DAT") ? left["SUB/HELD.DAT"] : FileState{},
              kept ? before["SUB/HELD.DAT"] : FileState{});
    if (moved) {
      EXPECT_EQ(FilesOnly(left).size(), kept ? 1u : 0u) << "only the file in use stays";
    }

    ExpectRan(Unpack("out"));
    if (!holder.stored) before.erase("SUB/HELD.DAT");
    EXPECT_EQ(Kept(Snapshot(machine_, "out")), Kept(before));
    for (const char* folder : {"prod", "out", "arc"}) {
      std::filesystem::remove_all(machine_.Host(folder));
      machine_.MakeFolder(folder);
    }
  }
}

// The archivers hand files to their workers in batches: a move of more
// files than fill several, across folders, with files in use among them,
// stores and deletes each file as its own.
TEST_P(RoundTripTest, AMoveOfManyFilesInFoldersKeepsEachFileInUseAndDeletesTheRest) {
  for (int folder = 0; folder < 3; ++folder)
    for (int file = 0; file < 150; ++file)
      PutFile(machine_, "prod/D" + std::to_string(folder) + "/F" + std::to_string(file) + ".TXT",
              std::string(static_cast<std::size_t>(file) * 7, 'a' + folder), SampleTime(file));
  TreeState before = Snapshot(machine_, "prod");
  auto denyAll =
      dos::Files().Open(dos::DosPath("C:\\PROD\\D1\\F70.TXT"), dos::kOpenReadWrite | dos::kDenyAll);
  auto denyWrite =
      dos::Files().Open(dos::DosPath("C:\\PROD\\D2\\F5.TXT"), dos::kOpenRead | dos::kDenyWrite);
  ASSERT_TRUE(denyAll.ok() && denyWrite.ok());
  RunResult run = Pack(PackMode::kNew);
  dos::Files().Close(denyAll.value);
  dos::Files().Close(denyWrite.value);
  ExpectRan(run);

  if (kind().packingMoves) {
    TreeState left = FilesOnly(Snapshot(machine_, "prod"));
    EXPECT_EQ(left, (TreeState{{"D1/F70.TXT", before["D1/F70.TXT"]},
                               {"D2/F5.TXT", before["D2/F5.TXT"]}}));
  }
  ExpectRan(Unpack("out"));
  before.erase("D1/F70.TXT");
  EXPECT_EQ(Kept(Snapshot(machine_, "out")), Kept(before));
}

// No archiver may hang on a name that begins with ".": it packs the file,
// or refuses it with a message before anything is moved or deleted.
TEST_P(RoundTripTest, ANameBeginningWithADotIsPackedOrRefusedWithoutHanging) {
  PutFile(machine_, "prod/.hidden", "dot\n", SampleTime(1));
  PutFile(machine_, "prod/SUB/.rc", "dot in a directory\n", SampleTime(2));
  TreeState before = Snapshot(machine_, "prod");
  RunResult run = Pack(PackMode::kNew);
  ASSERT_FALSE(run.timedOut) << "the archiver hung on a name beginning with \".\"";
  if (run.exitStatus != 0) {
    EXPECT_FALSE(run.errors.empty()) << "refused without a message";
    EXPECT_EQ(Snapshot(machine_, "prod"), before);
    return;
  }
  ExpectRan(Unpack("out"));
  EXPECT_EQ(machine_.ReadFile("out/.hidden"), "dot\n");
  EXPECT_EQ(machine_.ReadFile("out/SUB/.rc"), "dot in a directory\n");
}

TEST_P(RoundTripTest, AnUnknownSwitchIsRefusedBeforeAnythingIsTouched) {
  MakeSampleTree(machine_, "prod");
  TreeState before = Snapshot(machine_, "prod");
  std::string tail = PackParameters(kind(), PackMode::kNew, Archive(), "C:\\TMP\\", "-Q7");
  RunResult run = RunArchiver(machine_, kind().packer, tail, "prod");
  EXPECT_FALSE(run.timedOut);
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.errors.find("-Q7"), std::string::npos) << run.errors;
  EXPECT_EQ(Snapshot(machine_, "prod"), before);
  EXPECT_EQ(Snapshot(machine_, "arc"), TreeState{});

  RunResult unpack =
      RunArchiver(machine_, kind().unpacker, UnpackParameters(kind(), Archive(), "-Q7"), "out");
  EXPECT_NE(unpack.exitStatus, 0);
  EXPECT_NE(unpack.errors.find("-Q7"), std::string::npos) << unpack.errors;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundTripTest, ::testing::ValuesIn(ArchiverKinds()),
                         [](const auto& info) { return info.param.kind; });

}  // namespace
}  // namespace qeltest
