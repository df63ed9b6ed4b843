// Links never lead a run outside the product: links and hard links that a
// main program leaves in the product, and a product directory reached
// through a link. A canary folder outside must stay exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/launcher/product_machine.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;

constexpr int kCompress = 8, kFiles = 9, kDirectories = 10;

class LinksLeftTest : public testing::TestWithParam<const char*> {};

// A run of the product whose every step ends well; a run after the first
// that changes nothing leaves the archive as it was.
void ExpectRunEndsWell(ProductMachine& product, const char* arguments, bool changes = false) {
  RunResult run = product.RunQel({"EDITOR", arguments});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  ASSERT_TRUE(run.screen);
  bool first = arguments == std::string("/QELFIRSTTIME");
  EXPECT_EQ(StatusWord(*run.screen, kCompress),
            first || changes ? "Done (errorlevel 0)" : "Unchanged");
  EXPECT_EQ(StatusWord(*run.screen, kFiles), "Done");
  EXPECT_EQ(StatusWord(*run.screen, kDirectories), "Done");
}

// The links in a folder below the root, links not followed: path and target.
std::map<std::string, std::string> LinksIn(const std::string& hostFolder) {
  std::map<std::string, std::string> links;
  for (const auto& entry : fs::recursive_directory_iterator(hostFolder))
    if (entry.is_symlink())
      links[entry.path().lexically_relative(hostFolder).string()] = fs::read_symlink(entry.path());
  return links;
}

// Links a main program leaves that lead outside the product are stored by
// no kind, so they stay, as links, run after run; what they lead to stays
// exactly as it was, and no link's target is packed in its place.
TEST_P(LinksLeftTest, LinksLeftByTheMainProgramStayAsLinksAndTheCanaryStays) {
  const std::string kind = GetParam();
  ProductMachine product;
  product.WriteIni({.kind = kind});
  product.PlaceProduct(ProductMachine::StandardProduct());
  std::string canary = product.machine().Host("CANARY");
  // Each run links the user's own things into the product; names already
  // there (the links kept, the hard link unpacked as a file) stay as they are.
  product.WriteMainProgram("PROD/MAIN.EXE", "cd '" + product.machine().Host("PROD") +
                                                "'\n"
                                                "ln -sn '" +
                                                canary +
                                                "' SUB/OUTSIDE\n"
                                                "ln -s '" +
                                                canary +
                                                "/READONLY.TXT' READONLY.LNK\n"
                                                "ln '" +
                                                canary +
                                                "/READONLY.TXT' HARD.TXT\n"
                                                "ln -s '" +
                                                canary +
                                                "/GONE' SUB/DEEP/DANGLING\n"
                                                "exit 0\n");
  Files files = product.FilesIn("PROD");
  PlaceCanary(product.machine());
  auto before = Fingerprints(canary);
  const std::map<std::string, std::string> links = {{"READONLY.LNK", canary + "/READONLY.TXT"},
                                                    {"SUB/DEEP/DANGLING", canary + "/GONE"},
                                                    {"SUB/OUTSIDE", canary}};

  for (const char* arguments : {"/QELFIRSTTIME", "again", "again"}) {
    SCOPED_TRACE(arguments);
    ExpectRunEndsWell(product, arguments);
    EXPECT_EQ(Fingerprints(canary), before);
    EXPECT_EQ(LinksIn(product.machine().Host("PROD")), links);
    EXPECT_TRUE(product.FilesIn("PROD").empty());
    // The product, and the hard link as a file; a link's target never.
    Files packed = product.Unpacked("ARC/EDITOR." + kind, kind);
    for (const auto& [path, state] : files) EXPECT_EQ(packed[path].content, state.content) << path;
    EXPECT_EQ(packed["HARD.TXT"].content, "read-only");
    EXPECT_EQ(packed.count("READONLY.LNK"), 0u);
    EXPECT_EQ(packed.count("SUB/OUTSIDE/KEEP.TXT"), 0u) << "the link to a folder was followed";
  }
}

// Links within the product are the product's: a kind that holds links
// (ZIP, LZH) packs them, the clean-up deletes them and the next unpacking
// makes them again; the others pass them over and they stay. Either way the
// main program finds each as the link it was, run after run.
TEST_P(LinksLeftTest, LinksWithinTheProductSurviveEveryRunAsLinks) {
  const std::string kind = GetParam();
  const bool held = kind == "ZIP" || kind == "LZH";
  ProductMachine product;
  product.WriteIni({.kind = kind});
  product.PlaceProduct(ProductMachine::StandardProduct());
  std::string prod = product.machine().Host("PROD");
  const std::map<std::string, std::string> links = {{"DANGLING", "NOWHERE"},
                                                    {"README.LNK", "README.TXT"},
                                                    {"SUB/DEEP/UP", "../DATA.DAT"},
                                                    {"TODIR", "SUB"}};
  for (const auto& [name, target] : links) fs::create_symlink(target, prod + "/" + name);
  std::string seen = product.machine().Host("SEEN-LINKS.TXT");
  product.WriteMainProgram(
      "PROD/MAIN.EXE",
      "cd '" + prod + "' && find . -type l -printf '%p %l\\n' | sort > '" + seen + "'");
  const std::string expected =
      "./DANGLING NOWHERE\n./README.LNK README.TXT\n./SUB/DEEP/UP ../DATA.DAT\n./TODIR SUB\n";

  for (const char* arguments : {"/QELFIRSTTIME", "again", "again"}) {
    SCOPED_TRACE(arguments);
    ExpectRunEndsWell(product, arguments);
    EXPECT_EQ(product.machine().ReadFile("SEEN-LINKS.TXT"), expected);
    using Links = std::map<std::string, std::string>;
    EXPECT_EQ(LinksIn(prod), held ? Links{} : links);
    EXPECT_TRUE(product.FilesIn("PROD").empty());
  }
}

// A link the main program removes, or turns elsewhere, is a change to the
// product: it is packed again, and the next run finds the links as the
// main program left them, none of the old ones made again.
TEST_P(LinksLeftTest, ALinkRemovedOrTurnedElsewhereStaysSo) {
  const std::string kind = GetParam();
  ProductMachine product;
  product.WriteIni({.kind = kind});
  product.PlaceProduct(ProductMachine::StandardProduct());
  std::string prod = product.machine().Host("PROD");
  fs::create_symlink("SUB", prod + "/TODIR");
  fs::create_symlink("NOWHERE", prod + "/TURNED");
  // What each run's main program does, kept outside the product.
  std::string step = product.machine().Host("STEP.SH");
  product.WriteMainProgram("PROD/MAIN.EXE", "cd '" + prod + "' && . '" + step + "'");
  product.machine().WriteFile("STEP.SH", "true\n");
  ExpectRunEndsWell(product, "/QELFIRSTTIME");
  product.machine().WriteFile("STEP.SH", "rm TODIR && ln -sfn README.TXT TURNED\n");
  ExpectRunEndsWell(product, "again", true);
  product.machine().WriteFile("STEP.SH", "find . -type l -printf '%p %l\\n' > ../SEEN-LINKS.TXT\n");
  ExpectRunEndsWell(product, "again");
  EXPECT_EQ(product.machine().ReadFile("SEEN-LINKS.TXT"), "./TURNED README.TXT\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinksLeftTest, testing::Values("ZIP", "ARJ", "LZH", "SQZ", "HYP"));

// Links at the names QEL itself writes (the run record, the backup, the
// swap files) lead none of its writes away: each goes as a link, and the
// file is made new.
TEST(OwnNamesLinkTest, LinksAtTheNamesQelWritesLeadNothingAway) {
  ProductMachine product;
  Files files = product.PackStandardProduct();
  TempMachine& machine = product.machine();
  PlaceCanary(machine);
  std::string canary = machine.Host("CANARY");
  auto before = Fingerprints(canary);
  fs::create_symlink(canary + "/KEEP.TXT", machine.Host("ARC/QEL$EDITOR.RUN"));
  fs::create_symlink(canary + "/NEW.TXT", machine.Host("BAK/EDITOR.BAK"));
  fs::create_symlink(canary + "/READONLY.TXT", machine.Host("TEMP/QEL$$$$$.SW1"));
  fs::create_symlink(canary + "/DEEP/HIDDEN.TXT", machine.Host("TEMP/QEL$$$$$.SW2"));
  RunResult run = product.RunQel({"EDITOR"}, {.environment = {"QELEMS=0", "QELXMS=0"}});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(Fingerprints(canary), before);
  EXPECT_EQ(fs::symlink_status(machine.Host("BAK/EDITOR.BAK")).type(), fs::file_type::regular);
  EXPECT_EQ(product.Unpacked("BAK/EDITOR.BAK", "ZIP"), files);
  EXPECT_EQ(product.Unpacked("ARC/EDITOR.ZIP", "ZIP"), files);
  EXPECT_FALSE(fs::exists(fs::symlink_status(machine.Host("ARC/QEL$EDITOR.RUN"))));
}

// The product directory is a link to a folder that no drive maps: the run
// is refused before anything is touched, on either side of the link (an
// archiver's child once fell back to C:\\ there, and the packer moved the
// whole drive into the archive).
TEST(ProductLinkTest, AProductDirectoryLinkedOutsideEveryDriveIsRefused) {
  ProductMachine product;
  product.WriteIni({});
  product.PlaceProduct(ProductMachine::StandardProduct());
  product.WriteMainProgram("PROD/MAIN.EXE");
  ASSERT_EQ(product.RunQel({"EDITOR", "/QELFIRSTTIME"}).exitStatus, 0);
  TempMachine outside;
  outside.WriteFile("prod/OUTSIDE.TXT", "not on any drive");
  std::string prod = product.machine().Host("PROD");
  fs::remove(prod);
  fs::create_directory_symlink(outside.Host("prod"), prod);
  PlaceCanary(product.machine());
  auto drive = Fingerprints(product.machine().root());
  auto away = Fingerprints(outside.root());
  for (const char* arguments : {"/QELFIRSTTIME", "again"}) {
    RunResult run = product.RunQel({"EDITOR", arguments});
    EXPECT_EQ(run.exitStatus, 255) << arguments;
    ASSERT_TRUE(run.screen);
    EXPECT_EQ(run.screen->Text(19, 1, 36), "Unable to ChDir to product-directory") << arguments;
    EXPECT_EQ(Fingerprints(product.machine().root()), drive) << arguments;
    EXPECT_EQ(Fingerprints(outside.root()), away) << arguments;
  }
}

// A link to a folder that another drive maps is a product directory like
// any other.
TEST(ProductLinkTest, AProductDirectoryLinkedToAnotherDriveRunsAsUsual) {
  ProductMachine product;
  TempMachine other;
  other.MakeFolder("prod");
  std::string prod = product.machine().Host("PROD");
  fs::remove(prod);
  fs::create_directory_symlink(other.Host("prod"), prod);
  product.WriteIni({});
  product.PlaceProduct(ProductMachine::StandardProduct());
  product.WriteMainProgram("PROD/MAIN.EXE");
  Files files = product.FilesIn("PROD");
  RunOptions options{.drives = "C=%ROOT%;D=" + other.root()};
  for (const char* arguments : {"/QELFIRSTTIME", "again"}) {
    RunResult run = product.RunQel({"EDITOR", arguments}, options);
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(product.Unpacked("ARC/EDITOR.ZIP", "ZIP"), files) << arguments;
    EXPECT_TRUE(fs::is_empty(other.Host("prod"))) << arguments;
  }
}

}  // namespace
}  // namespace qeltest
