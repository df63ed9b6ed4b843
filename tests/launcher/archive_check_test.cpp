// Reading the new archive back before anything is deleted: every file of the
// product must be there with its path and size, names the reader cuts being
// matched on what it keeps, and no entry standing for two files.
#include "launcher/archive_check.h"

#include <gtest/gtest.h>

#include "launcher/product_files.h"
#include "platform/paths.h"
#include "tests/archive/programs.h"
#include "tests/archive/samples.h"
#include "tests/launcher/step_machine.h"

namespace qel {
namespace {

using qeltest::TempMachine;

constexpr uint8_t kZip = 2, kLzh = 4, kArj = 8, kHyp = 9, kSqz = 15;

std::string Kept(const std::string& path, const std::string& name) { return path + '\0' + name; }

TEST(KeptNamesTest, WhatEachReaderKeeps) {
  const std::string longDir(85, 'D');
  struct Case {
    uint8_t format;
    std::string relativePath;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {kZip, "a.txt", {Kept("", "A.TXT")}},
      {kZip, "Sub\\Deep\\LongFileName.txt", {Kept("SUB\\DEEP", "LONGFILENAME")}},
      {kZip, longDir + "\\x", {Kept(longDir.substr(0, 80), "X")}},
      {kArj, "Sub\\LongFileName.txt", {Kept("SUB", "LONGFILENAME")}},
      {kSqz, "Sub\\b.txt", {Kept("SUB", "B.TXT")}},
      {kHyp, "Sub\\Deep\\File.txt", {Kept("", "SUB\\DEEP\\FIL")}},
      {kLzh, "Sub\\b.txt", {Kept("SUB", "B.TXT")}},
      // A level 0 or 1 header holds 79 characters of the whole name.
      {kLzh,
       longDir + "\\b.txt",
       {Kept(longDir.substr(0, 80), "B.TXT"), Kept("", longDir.substr(0, 12))}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeptNames(c.format, c.relativePath), c.expected) << c.relativePath;
}

struct File {
  std::string path;  // below PROD, "/" between the parts
  std::string data;
};

std::string Dos(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// An archive of the kind holding the files, built from the format's layout.
std::string ArchiveOf(const std::string& kind, const std::vector<File>& files, int lzhLevel = 2) {
  using namespace qeltest;
  if (kind == "ZIP") {
    std::vector<ZipMember> members{{.name = "SUB/"}};  // a stored directory counts for nothing
    for (const File& f : files) members.push_back({.name = f.path, .data = f.data});
    return Zip(members);
  }
  if (kind == "ARJ") {
    std::vector<ArjFile> headers{{.name = "SUB", .method = 0, .fileType = 3}};
    for (const File& f : files) headers.push_back({.name = f.path, .data = f.data});
    return Arj({.name = "EDITOR.ARJ", .fileType = 2}, headers);
  }
  if (kind == "LZH") {
    std::vector<LzhMember> members;
    for (const File& f : files) {
      std::size_t cut = f.path.rfind('/');
      std::string name = cut == std::string::npos ? f.path : f.path.substr(cut + 1);
      std::string directory = cut == std::string::npos ? "" : f.path.substr(0, cut + 1);
      std::replace(directory.begin(), directory.end(), '/', '\xFF');
      if (lzhLevel == 0)
        members.push_back({.level = 0, .name = Dos(f.path), .data = f.data});
      else
        members.push_back({.level = lzhLevel,
                           .method = "-lh0-",
                           .name = name,
                           .directory = directory,
                           .data = f.data});
    }
    return Lzh(members);
  }
  std::vector<Bytes> blocks;
  for (const File& f : files) {
    blocks.push_back(kind == "SQZ" ? SqzFile(Dos(f.path), f.data)
                                   : HypMember("ST", Dos(f.path), f.data, f.data.size()));
  }
  if (kind == "SQZ") return Sqz(blocks);
  std::string hyp;
  for (const Bytes& b : blocks) hyp += b.str();
  return hyp;
}

class ArchiveCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    ForgetFilesBeforePacking();
    for (const File& f : files) machine.WriteFile("PROD/" + f.path, f.data);
    ASSERT_TRUE(dos::SetCurrentDirectoryAndDrive("C:\\PROD"));
  }
  bool Holds(const std::string& kind, const std::vector<File>& packed, int lzhLevel = 2) {
    config.UseArchiver = kind;
    machine.WriteFile("ARC/EDITOR." + kind, ArchiveOf(kind, packed, lzhLevel));
    return ArchiveHoldsProduct(config, ReadProductFiles(config, false));
  }
  std::vector<File> files{{"A.TXT", "a"},
                          {"SUB/B.TXT", "bb"},
                          {"SUB/DEEP/LongFileName.txt", "long name"},
                          {"SUB/DEEP/c.txt", "ccc"}};
  TempMachine machine{qeltest::StepMachineOptions()};
  ProductConfig config = qeltest::EditorConfig();
};

TEST_F(ArchiveCheckTest, EveryKindHoldsItsFilesAndMissesOneLeftOutOrCutShort) {
  struct Kind {
    std::string kind;
    int lzhLevel;
  };
  for (const Kind& k : {Kind{"ZIP", 0}, Kind{"ARJ", 0}, Kind{"LZH", 0}, Kind{"LZH", 1},
                        Kind{"LZH", 2}, Kind{"SQZ", 0}, Kind{"HYP", 0}}) {
    std::string label = k.kind + std::to_string(k.lzhLevel);
    EXPECT_TRUE(Holds(k.kind, files, k.lzhLevel)) << label;
    for (std::size_t left = 0; left < files.size(); ++left) {
      std::vector<File> packed = files;
      packed.erase(packed.begin() + static_cast<long>(left));
      EXPECT_FALSE(Holds(k.kind, packed, k.lzhLevel)) << label << " without " << files[left].path;
      packed = files;
      packed[left].data.pop_back();
      EXPECT_FALSE(Holds(k.kind, packed, k.lzhLevel)) << label << " short " << files[left].path;
    }
  }
}

// An archive the reader cannot read to its end vouches for nothing, even
// where every file's entry came before the damage.
TEST_F(ArchiveCheckTest, AnArchiveCutShortOfItsEndHoldsNothing) {
  for (const char* kind : {"ZIP", "ARJ", "LZH", "SQZ"}) {
    config.UseArchiver = kind;
    std::string whole = ArchiveOf(kind, files);
    machine.WriteFile(std::string("ARC/EDITOR.") + kind, whole);
    EXPECT_TRUE(ArchiveHoldsProduct(config, ReadProductFiles(config, false))) << kind;
    // Two bytes: LZH's and SQZ's closing zero may go, the file's end closes them too.
    machine.WriteFile(std::string("ARC/EDITOR.") + kind, whole.substr(0, whole.size() - 2));
    EXPECT_FALSE(ArchiveHoldsProduct(config, ReadProductFiles(config, false))) << kind;
  }
}

TEST_F(ArchiveCheckTest, NamesThatDifferOnlyInCaseNeedAnEntryEach) {
  machine.WriteFile("PROD/a.txt", "a");
  EXPECT_FALSE(Holds("ZIP", files));
  std::vector<File> both = files;
  both.push_back({"a.txt", "a"});
  EXPECT_TRUE(Holds("ZIP", both));
}

TEST_F(ArchiveCheckTest, AnEntryThatAFileMovedIntoTheArchiveLeftCannotVouchForAnother) {
  // Two names the reader cuts to the same twelve characters, same size.
  machine.WriteFile("PROD/SUB/DEEP/LongFileName.doc", "long name");
  RecordFilesBeforePacking(config, ReadProductFiles(config, false));
  // The archiver stored (and moved) the .txt, and left the .doc out.
  machine.WriteFile("PROD/SUB/DEEP/LongFileName.txt", "");
  std::remove(machine.Host("PROD/SUB/DEEP/LongFileName.txt").c_str());
  EXPECT_FALSE(Holds("ZIP", files));
  std::vector<File> both = files;
  both.push_back({"SUB/DEEP/LongFileName.doc", "long name"});
  EXPECT_TRUE(Holds("ZIP", both));
}

TEST_F(ArchiveCheckTest, NoArchiveHoldsNothing) {
  config.UseArchiver = "ZIP";
  EXPECT_FALSE(ArchiveHoldsProduct(config, ReadProductFiles(config, false)));
  for (const File& f : files) std::remove(machine.Host("PROD/" + f.path).c_str());
  EXPECT_TRUE(ArchiveHoldsProduct(
      config, ReadProductFiles(config, false)));  // and nothing is to be deleted
}

// Python's zipfile writing to a pipe.
constexpr const char* kPythonZip =
    "python3 -c 'import os, sys, zipfile\n"
    "z = zipfile.ZipFile(sys.stdout.buffer, \"w\", zipfile.ZIP_DEFLATED)\n"
    "for d, _, fs in os.walk(\".\"):\n"
    "  for f in fs: z.write(os.path.join(d, f))\n"
    "z.close()' | cat > ../ARC/EDITOR.ZIP";

TEST_F(ArchiveCheckTest, ArchivesTheRealToolsMake) {
  struct Tool {
    const char* program;
    const char* kind;
    const char* command;  // run in PROD, writing the archive into ARC
  };
  // The streaming writers (through a pipe, which they cannot seek back in)
  // leave each member's sizes to a data descriptor.
  const Tool tools[] = {
      {"zip", "ZIP", "zip -q -r ../ARC/EDITOR.ZIP ."},
      {"zip", "ZIP", "zip -q -r - . | cat > ../ARC/EDITOR.ZIP"},
      {"bsdtar", "ZIP", "bsdtar --format zip -cf - * | cat > ../ARC/EDITOR.ZIP"},
      {"7zz", "ZIP", "7zz a -tzip -so -bd x.zip . 2>/dev/null | cat > ../ARC/EDITOR.ZIP"},
      {"python3", "ZIP", kPythonZip},
      {"arj", "ARJ", "arj a -r -y ../ARC/EDITOR.ARJ >/dev/null"},
      {"lha", "LZH", "lha -aq ../ARC/EDITOR.LZH *"},
  };
  for (const Tool& tool : tools) {
    if (!qeltest::HasProgram(tool.program)) {
      ADD_FAILURE() << tool.program << " is not installed (see .ci/packages)";
      continue;
    }
    config.UseArchiver = tool.kind;
    std::string archive = machine.Host(std::string("ARC/EDITOR.") + tool.kind);
    std::remove(archive.c_str());
    qeltest::Output made =
        qeltest::RunCommand("cd " + qeltest::Quoted(machine.Host("PROD")) + " && " + tool.command);
    ASSERT_EQ(made.status, 0) << tool.command << made.err;
    EXPECT_TRUE(ArchiveHoldsProduct(config, ReadProductFiles(config, false))) << tool.command;
    machine.WriteFile("PROD/SUB/NEW.TXT", "not packed");
    EXPECT_FALSE(ArchiveHoldsProduct(config, ReadProductFiles(config, false))) << tool.command;
    std::remove(machine.Host("PROD/SUB/NEW.TXT").c_str());
  }
}

// A successor that a stop left is the product's archive only when it reads
// through to the mark its format ends with: one cut short after a member
// reads whole to a reader that stops at the end of the file.
TEST(ArchiveReadsWholeTest, OnlyAnArchiveThatReachesItsEndMarkReadsWhole) {
  using qeltest::Bytes;
  std::string zip = qeltest::Zip({{"A.TXT", "abc"}, {"B.TXT", "defg"}});
  std::string arj = qeltest::Arj({"MAIN.ARJ", "", 1, 2}, {{"A.TXT", "abc"}, {"B.TXT", "defg"}});
  std::string lzh =
      qeltest::Lzh({{.name = "A.TXT", .data = "abc"}, {.name = "B.TXT", .data = "d"}});
  std::string sqz = qeltest::Sqz({qeltest::SqzFile("A.TXT", "abc")});
  std::string hyp = qeltest::HypMember("ST", "A.TXT", "abc", 3);
  struct Case {
    const char* what;
    std::string name, data;
    bool whole;
  };
  const Case cases[] = {
      {"ZIP", "A.ZIP", zip, true},
      {"ZIP without its end record", "A.ZIP", zip.substr(0, zip.size() - 22), false},
      {"ARJ", "A.ARJ", arj, true},
      {"ARJ without its end header", "A.ARJ", arj.substr(0, arj.size() - 4), false},
      {"LZH", "A.LZH", lzh, true},
      {"LZH without its final zero", "A.LZH", lzh.substr(0, lzh.size() - 1), false},
      {"SQZ", "A.SQZ", sqz, true},
      {"SQZ without its final zero", "A.SQZ", sqz.substr(0, sqz.size() - 1), false},
      {"HYP, which ends with its last member", "A.HYP", hyp, true},
      {"HYP cut short in a member", "A.HYP", hyp.substr(0, hyp.size() - 1), false},
      {"an empty file", "A.ZIP", "", false},
  };
  for (const Case& c : cases) {
    TempMachine machine;
    machine.WriteFile(c.name, c.data);
    EXPECT_EQ(ArchiveReadsWhole(dos::PathText("C:\\" + c.name)), c.whole) << c.what;
  }
}

}  // namespace
}  // namespace qel
