// What every kind's archivers write and pack is safe, driven as QEL drives
// them: a file appears under its name only when whole, whenever the
// unpacker is stopped; what the packer takes the unpacker gives back; a
// link never leads a write outside; a temporary directory on another host
// file system works. One row per kind (archiver_kinds.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "fileutil/own_names.h"
#include "tests/archivers/archiver_kinds.h"
#include "tests/archivers/archiver_machine.h"
#include "tests/testkit/other_file_system.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;

class SafetyTest : public ::testing::TestWithParam<ArchiverKind> {
 protected:
  SafetyTest() : machine_({.folders = {"prod", "arc", "tmp", "out", "canary"}}) {}

  const ArchiverKind& kind() const { return GetParam(); }
  std::string Archive(const std::string& name = "PROD") const {
    return "C:\\ARC\\" + name + "." + kind().kind;
  }

  RunResult Pack(const std::string& folder = "prod", const std::string& archive = "",
                 const std::string& temporary = "C:\\TMP\\", PackMode mode = PackMode::kNew) {
    std::string tail =
        PackParameters(kind(), mode, archive.empty() ? Archive() : archive, temporary);
    return RunArchiver(machine_, kind().packer, tail, folder);
  }
  RunResult Unpack(const std::string& folder, const std::string& archive = "") {
    return RunArchiver(machine_, kind().unpacker,
                       UnpackParameters(kind(), archive.empty() ? Archive() : archive), folder);
  }
  // The unpacker, stopped by the signal as soon as a small file of the
  // large product (LargeProduct) has its name, the large one not yet whole.
  RunResult UnpackStopped(const std::string& folder, int signal) {
    RunOptions options =
        ArchiverOptions(kind().unpacker, UnpackParameters(kind(), Archive()), folder);
    options.terminateSignal = signal;
    std::string host = machine_.Host(folder);
    options.terminateWhen = [host] {
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(host, ignored))
        if (entry.path().filename().string().rfind("SMALL", 0) == 0) return true;
      return false;
    };
    return RunProgram(machine_, options);
  }

  void Renew(const std::string& folder) {
    fs::remove_all(machine_.Host(folder));
    machine_.MakeFolder(folder);
  }

  // The files below a folder, by path, with their contents.
  std::map<std::string, std::string> Contents(const std::string& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& [path, state] : Snapshot(machine_, folder))
      if (!state.directory) files[path] = state.content;
    return files;
  }

  TempMachine machine_;
};

// Many small files (the workers' share) and one large one, which takes
// long enough to write that the unpacker is stopped in its middle.
std::map<std::string, std::string> LargeProduct() {
  std::map<std::string, std::string> files;
  for (int i = 0; i < 40; ++i)
    files["SMALL" + std::to_string(i) + ".TXT"] = "small file " + std::to_string(i) + "\n";
  std::mt19937_64 random(17);
  std::string large(24 << 20, '\0');
  for (std::size_t i = 0; i + 8 <= large.size(); i += 8) {
    uint64_t word = random();
    std::memcpy(large.data() + i, &word, 8);
  }
  files["SUB/LARGE.BIN"] = std::move(large);
  return files;
}

// SIGTERM, SIGHUP (QEL's end hangs up the archiver's terminal), Ctrl-C and
// SIGKILL in the middle of the large member: a file has its name only once
// it is whole, and until then none (nothing of it is left, whatever the
// end) or a temporary one that a caught end deletes. So no file is cut
// short under its name, the next run finishes the job, and nothing left is
// ever packed.
TEST_P(SafetyTest, StoppedInTheMiddleOfALargeMemberItLeavesNoFileCutShort) {
  const std::map<std::string, std::string> product = LargeProduct();
  for (const auto& [path, content] : product) machine_.WriteFile("prod/" + path, content);
  ExpectRan(Pack());
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    bool caught = signal != SIGKILL;
    // Until the signal comes before the large member is whole.
    RunResult stopped;
    std::size_t temporaries = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
      Renew("out");
      stopped = UnpackStopped("out", signal);
      temporaries = 0;
      for (const auto& [path, content] : Contents("out")) {
        if (qel::IsOwnFileName(fs::path(path).filename().string())) {
          ++temporaries;
          continue;
        }
        ASSERT_TRUE(product.count(path)) << path;
        EXPECT_TRUE(content == product.at(path)) << path << " is cut short";
      }
      bool ended = stopped.exitStatus != 0 || stopped.signal != 0;
      if (ended && !machine_.Exists("out/SUB/LARGE.BIN")) break;
    }
    ASSERT_FALSE(stopped.timedOut);
    EXPECT_FALSE(machine_.Exists("out/SUB/LARGE.BIN")) << "never stopped before it was whole";
    if (caught) {
      // Ctrl-C ends a line-mode program by SIGINT itself, the others with 255.
      EXPECT_EQ(stopped.signal == SIGINT || stopped.exitStatus == 255, true)
          << stopped.exitStatus << " " << stopped.signal << stopped.errors;
      EXPECT_EQ(temporaries, 0u) << "a caught end left temporaries";
    } else {
      ASSERT_EQ(stopped.signal, SIGKILL) << stopped.output << stopped.errors;
      EXPECT_EQ(temporaries, 0u) << "a file without its name yet was left behind";
    }

    ExpectRan(Unpack("out"));
    std::map<std::string, std::string> out = Contents("out");
    for (const auto& [path, content] : product)
      EXPECT_TRUE(out[path] == content) << path << " not whole after the next run";
    if (caught) continue;
    ExpectRan(Pack("out", Archive("AGAIN")));
    Renew("tmp");
    ExpectRan(Unpack("tmp", Archive("AGAIN")));
    EXPECT_TRUE(Contents("tmp") == product) << "a temporary was packed";
  }
}

// Our own temporaries, swap files, run records and the temporary of a
// QEL.INI being saved are no product files:
// never packed, never moved, and no failure.
TEST_P(SafetyTest, OurOwnFilesAreNeverPacked) {
  const std::string own[] = {"~Q0A0B0C.001", "SUB/~q123abc.999", "QEL$$$$$.SW1",
                             "QEL$$$$$.SW2", "QEL$PROD.RUN",     "QEL$1A2B.$$$"};
  for (const std::string& name : own) machine_.WriteFile("prod/" + name, "ours\n");
  PutFile(machine_, "prod/SUB/GOOD.TXT", "good\n", SampleTime(1));
  ExpectRan(Pack());
  for (const std::string& name : own) EXPECT_EQ(machine_.ReadFile("prod/" + name), "ours\n");
  ExpectRan(Unpack("out"));
  EXPECT_EQ(Contents("out"), (std::map<std::string, std::string>{{"SUB/GOOD.TXT", "good\n"}}));
}

// A name the unpacker would refuse, and two names that are one to DOS, are
// skipped and stay where they are; the rest is packed and comes back.
TEST_P(SafetyTest, WhatTheUnpackerCouldNotGiveBackIsSkippedAndKept) {
  const std::string skipped[] = {"A*B.TXT",   "WHAT?.TXT", "BELL\a.TXT", "UPPER.TXT",
                                 "upper.txt", "SUB/Twin",  "SUB/TWIN"};
  for (const std::string& name : skipped) machine_.WriteFile("prod/" + name, name);
  PutFile(machine_, "prod/GOOD.TXT", "good\n", SampleTime(1));
  RunResult run = Pack();
  EXPECT_FALSE(run.timedOut);
  EXPECT_NE(run.exitStatus, 0) << run.output;
  for (const std::string& name : skipped) {
    EXPECT_EQ(machine_.ReadFile("prod/" + name), name) << "not kept in place";
    std::string dos = name;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    std::string shown = dos;
    std::replace(shown.begin(), shown.end(), '\a', '?');
    EXPECT_NE(run.output.find("Skipping: " + shown), std::string::npos) << run.output;
  }
  EXPECT_NE(run.output.find("UPPER.TXT  one name to DOS with upper.txt"), std::string::npos);
  if (kind().packingMoves) {
    EXPECT_FALSE(machine_.Exists("prod/GOOD.TXT"));
  }
  ExpectRan(Unpack("out"));
  EXPECT_EQ(Contents("out"), (std::map<std::string, std::string>{{"GOOD.TXT", "good\n"}}));
}

// A host name that a DOS path would read as two parts ("A\B", "C:B.TXT")
// is no DOS name: the packer never sees it, so it neither reads another file
// in its stead nor deletes one. Beside it, the folder A with B in it and the
// file B.TXT are packed (and, by a move, deleted) as usual.
TEST_P(SafetyTest, AHostNameThatIsNoDosNameIsNeitherPackedNorDeleted) {
  const std::map<std::string, std::string> odd = {{"A\\B", "the name with a backslash\n"},
                                                  {"c:B.TXT", "the name with a drive\n"},
                                                  {"SUB/D:X", "a drive further down\n"}};
  for (const auto& [name, content] : odd) machine_.WriteFile("prod/" + name, content);
  const std::map<std::string, std::string> packed = {
      {"A/B", "B in the folder A\n"}, {"B.TXT", "the plain B.TXT\n"}, {"SUB/X", "plain X\n"}};
  for (const auto& [name, content] : packed)
    PutFile(machine_, "prod/" + name, content, SampleTime(1));
  ExpectRan(Pack());
  for (const auto& [name, content] : odd) EXPECT_EQ(machine_.ReadFile("prod/" + name), content);
  if (kind().packingMoves) {
    for (const auto& [name, content] : packed) EXPECT_FALSE(machine_.Exists("prod/" + name));
  }
  ExpectRan(Unpack("out"));
  EXPECT_EQ(Contents("out"), packed);
}

// The archive kept in the product folder and named through another drive
// letter on that folder: an update neither packs it into itself nor, as a
// moved file, deletes it; nor does unpacking write over it.
TEST_P(SafetyTest, TheArchiveThroughAnotherDriveOnItsFolderIsNeverAMember) {
  const std::string drives = "C=%ROOT%;D=%ROOT%";
  const std::string archive = "D:\\PROD\\PROD." + kind().kind;
  const std::string packed = "prod/PROD." + kind().kind;
  MakeSampleTree(machine_, "prod");
  std::map<std::string, std::string> product = Contents("prod");
  ExpectRan(RunArchiver(machine_, kind().packer,
                        PackParameters(kind(), PackMode::kNew, archive, "C:\\TMP\\"), "prod",
                        drives));
  ASSERT_TRUE(machine_.Exists(packed));
  for (const auto& [name, content] : product) machine_.WriteFile("prod/" + name, content + "+");
  ExpectRan(RunArchiver(machine_, kind().packer,
                        PackParameters(kind(), PackMode::kUpdate, archive, "C:\\TMP\\"), "prod",
                        drives));
  ASSERT_TRUE(machine_.Exists(packed));
  std::string before = machine_.ReadFile(packed);
  RunResult unpack =
      RunArchiver(machine_, kind().unpacker, UnpackParameters(kind(), archive), "prod", drives);
  EXPECT_EQ(machine_.ReadFile(packed), before);
  ExpectRan(Unpack("out", "C:\\PROD\\PROD." + kind().kind));
  for (auto& [name, content] : product) content += "+";
  EXPECT_EQ(Contents("out"), product) << unpack.output;
}

TEST_P(SafetyTest, AnArchiveNameWithWildcardsIsRefusedBeforeAnythingMoves) {
  MakeSampleTree(machine_, "prod");
  TreeState before = Snapshot(machine_, "prod");
  for (std::string name : {"PR*", "PRO?"}) {
    RunResult pack = Pack("prod", Archive(name));
    EXPECT_FALSE(pack.timedOut);
    EXPECT_NE(pack.exitStatus, 0);
    EXPECT_NE(pack.errors.find("Wildcards"), std::string::npos) << pack.errors;
    RunResult unpack = Unpack("out", Archive(name));
    EXPECT_NE(unpack.exitStatus, 0);
  }
  EXPECT_EQ(Snapshot(machine_, "prod"), before);
  EXPECT_EQ(Snapshot(machine_, "arc"), TreeState{});
  EXPECT_EQ(Snapshot(machine_, "out"), TreeState{});
}

// Links left in the folder unpacked into: one to an outside folder, matched
// without regard to case onto a member's directory, is not written
// through; one in a member's place, and a file with another name, lose
// their place to the member and keep what lies outside as it was.
TEST_P(SafetyTest, NoLinkLeadsAWriteOutside) {
  PutFile(machine_, "prod/DATA/X.TXT", "member x\n", SampleTime(1));
  PutFile(machine_, "prod/README.TXT", "member readme\n", SampleTime(2));
  PutFile(machine_, "prod/HARD.TXT", "member hard\n", SampleTime(3));
  PutFile(machine_, "prod/A.TXT", "member a\n", SampleTime(4));
  ExpectRan(Pack());
  std::string archive = machine_.ReadFile("arc/PROD." + kind().kind);
  PutFile(machine_, "canary/X.TXT", "canary x\n", SampleTime(-20));
  PutFile(machine_, "canary/readme.txt", "canary readme\n", SampleTime(-20));
  PutFile(machine_, "canary/hard.txt", "canary hard\n", SampleTime(-20));
  fs::create_directory_symlink(machine_.Host("canary"), machine_.Host("out/data"));
  fs::create_symlink(machine_.Host("canary/readme.txt"), machine_.Host("out/README.TXT"));
  fs::create_hard_link(machine_.Host("canary/hard.txt"), machine_.Host("out/HARD.TXT"));
  TreeState canary = Snapshot(machine_, "canary");

  RunResult run = Unpack("out");
  EXPECT_FALSE(run.timedOut);
  EXPECT_NE(run.exitStatus, 0) << "a member was not written, and that must fail";
  EXPECT_NE(run.errors.find("link"), std::string::npos) << run.errors;
  EXPECT_EQ(Snapshot(machine_, "canary"), canary);
  EXPECT_EQ(std::distance(fs::directory_iterator(machine_.Host("canary")), {}), 3);
  for (const auto& [name, content] :
       {std::pair{"README.TXT", "member readme\n"}, std::pair{"HARD.TXT", "member hard\n"},
        std::pair{"A.TXT", "member a\n"}}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(machine_.Host("out/") + name))) << name;
    EXPECT_EQ(machine_.ReadFile(std::string("out/") + name), content);
  }
  EXPECT_EQ(fs::hard_link_count(machine_.Host("canary/hard.txt")), 1u);
  EXPECT_EQ(machine_.ReadFile("arc/PROD." + kind().kind), archive) << "the archive changed";
}

// TEMP on another host file system than the archive, under one drive
// letter: the new archive cannot be renamed into place and is copied.
TEST_P(SafetyTest, ATemporaryDirectoryOnAnotherHostFileSystemWorks) {
  if (kind().temporarySwitch.empty())
    GTEST_SKIP() << kind().kind << " takes no temporary directory";
  OtherFileSystem tmpfs(machine_, "shm");
  if (!tmpfs.ok()) GTEST_SKIP() << "no second host file system (such as /dev/shm) at hand";
  MakeSampleTree(machine_, "prod");
  std::map<std::string, std::string> product = Contents("prod");
  ExpectRan(Pack("prod", "", "C:\\SHM\\"));
  PutFile(machine_, "prod/NEW.TXT", "new\n", SampleTime(50));
  product["NEW.TXT"] = "new\n";
  ExpectRan(Pack("prod", "", "C:\\SHM\\", PackMode::kUpdate));
  EXPECT_TRUE(fs::is_empty(tmpfs.folder())) << "a temporary archive was left";
  EXPECT_EQ(Snapshot(machine_, "arc").size(), 1u);
  ExpectRan(Unpack("out"));
  EXPECT_EQ(Contents("out"), product);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SafetyTest, ::testing::ValuesIn(ArchiverKinds()),
                         [](const auto& info) { return info.param.kind; });

}  // namespace
}  // namespace qeltest
