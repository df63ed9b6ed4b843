// Directory settings as users write them: a blank in every one of them, the
// archivers and the main program in folders with blanks too.
#include <gtest/gtest.h>

#include "tests/launcher/product_machine.h"

namespace qeltest {
namespace {

// The lines of the status screen that StatusWord reads after a run.
constexpr int kDecompress = 4, kBackup = 5, kExecute = 7, kCompress = 8, kFiles = 9;

const char* const kArchivers[] = {"PKZIP.EXE", "PKUNZIP.EXE", "ARJ.EXE",
                                  "LHA.EXE",   "SQZ.EXE",     "HYPER.EXE"};

// The parameter is the archive kind, which also serves as the extension of the archive file.
class DirectorySettingsTest : public testing::TestWithParam<const char*> {};

// Runs the product twice. The first run packs it and empties its directory; the second unpacks it,
// makes a backup, starts the main program, and packs and clears again.
TEST_P(DirectorySettingsTest, ABlankInEveryDirectorySettingMovesNothingElsewhere) {
  const std::string kind = GetParam();
  ProductMachine product;
  ProductSettings settings{.kind = kind,
                           .mainProgram = "C:\\MY PROD\\MY MAIN.EXE",
                           .startingDirectory = "C:\\MY PROD\\MY START",
                           .productDirectory = "C:\\MY PROD",
                           .archiveDirectory = "C:\\MY ARC",
                           .backupDirectory = "C:\\MY BAK",
                           .temporaryDirectory = "C:\\MY TEMP",
                           .swapDirectory = "C:\\MY SWAP"};
  // The archivers too, by way of stand-ins in a folder with a blank.
  for (const char* name : kArchivers) {
    product.WriteArchiver(name, "exec \"$REAL\" \"$@\"", "MY BIN");
    // The name is compared as a std::string because two char pointers would compare by address.
    // LHA.EXE belongs to LZHPath, and HYPER.EXE takes the last branch.
    std::string key = name == std::string("PKZIP.EXE")     ? "PKZIPPath"
                      : name == std::string("PKUNZIP.EXE") ? "PKUNZIPPath"
                      : name == std::string("ARJ.EXE")     ? "ARJPath"
                      : name == std::string("LHA.EXE")     ? "LZHPath"
                      : name == std::string("SQZ.EXE")     ? "SQZPath"
                                                           : "HYPERPath";
    settings.more.push_back(key + "=C:\\MY BIN\\" + name);
  }
  product.WriteIni(settings);
  Files files = ProductMachine::StandardProduct();
  // This file keeps the starting directory in the archive, so that unpacking in the second run
  // brings the directory back.
  files["MY START/WORK.TXT"] = {"the main program starts here", 1600000100};
  product.PlaceProduct(files);
  product.WriteMainProgram("MY PROD/MY MAIN.EXE", "exit 4");
  // Read again after the main program is written, so that the expected archive contents include
  // it.
  files = product.FilesIn("MY PROD");
  PlaceCanary(product.machine());
  std::string root = product.machine().root();
  // Fingerprints taken before the first run, to prove at the end that neither folder was touched.
  auto canary = Fingerprints(root + "/CANARY");
  auto programs = Fingerprints(root + "/MY BIN");

  RunResult first = product.RunQel({"EDITOR", "/QELFIRSTTIME"});
  // The main program's exit code 4 comes back as QEL's own.
  EXPECT_EQ(first.exitStatus, 4) << first.output;
  ASSERT_TRUE(first.screen);
  EXPECT_EQ(StatusWord(*first.screen, kCompress), "Done (errorlevel 0)");
  EXPECT_EQ(StatusWord(*first.screen, kFiles), "Done");
  EXPECT_EQ(product.Unpacked("MY ARC/EDITOR." + kind, kind), files);
  EXPECT_TRUE(product.FilesIn("MY PROD").empty());

  // "a b" is a single argument here, and its blank has to reach the main program.
  RunResult again = product.RunQel({"EDITOR", "a b"});
  EXPECT_EQ(again.exitStatus, 4) << again.output;
  ASSERT_TRUE(again.screen);
  EXPECT_EQ(StatusWord(*again.screen, kDecompress), "Done (errorlevel 0)");
  EXPECT_EQ(StatusWord(*again.screen, kBackup), "Backup & Delete");
  EXPECT_EQ(StatusWord(*again.screen, kExecute), "Done (errorlevel 4)");
  EXPECT_EQ(StatusWord(*again.screen, kFiles), "Done");
  std::string started = "dir=" + root + "/MY PROD/MY START\nargs=a b\n";
  // Just the start of SEEN.TXT is compared, so further lines in it do no harm.
  EXPECT_EQ(product.machine().ReadFile("SEEN.TXT").substr(0, started.size()), started);
  EXPECT_EQ(product.Unpacked("MY ARC/EDITOR." + kind, kind), files);
  // Despite its BAK extension the backup must open as an archive of the product's kind.
  EXPECT_FALSE(product.Unpacked("MY BAK/EDITOR.BAK", kind).empty());
  EXPECT_TRUE(product.FilesIn("MY PROD").empty());
  EXPECT_TRUE(product.FilesIn("MY TEMP").empty());
  EXPECT_TRUE(product.FilesIn("MY SWAP").empty());
  EXPECT_EQ(Fingerprints(root + "/CANARY"), canary);
  EXPECT_EQ(Fingerprints(root + "/MY BIN"), programs);
  // Nothing went where a cut path would have led.
  for (const char* stray : {"MY.ZIP", "MY", "MY.ARJ", "MY.LZH", "MY.SQZ", "MY.HYP"})
    EXPECT_FALSE(product.machine().Exists(stray)) << stray;
}

// Five kinds use six archivers, as ZIP packs and unpacks with separate programs.
INSTANTIATE_TEST_SUITE_P(Kinds, DirectorySettingsTest,
                         testing::Values("ZIP", "ARJ", "LZH", "SQZ", "HYP"));

}  // namespace
}  // namespace qeltest
