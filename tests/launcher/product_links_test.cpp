// Links never lead a run outside the product: links and hard links that a
// main program leaves in the product, and a product directory reached
// through a link. A canary folder outside must stay exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/launcher/product_machine.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;

constexpr int kCompress = 8, kFiles = 9, kDirectories = 10;

class LinksLeftTest : public testing::TestWithParam<const char*> {};

TEST_P(LinksLeftTest, LinksLeftByTheMainProgramGoAsLinksAndTheCanaryStays) {
  const std::string kind = GetParam();
  ProductMachine product;
  product.WriteIni({.kind = kind});
  product.PlaceProduct(ProductMachine::StandardProduct());
  std::string canary = product.machine().Host("CANARY");
  // Each run links the user's own things into the product; names already
  // there (unpacked as files) stay as they are.
  product.WriteMainProgram("PROD/MAIN.EXE", "cd '" + product.machine().Host("PROD") +
                                                "'\n"
                                                "ln -s '" +
                                                canary +
                                                "' SUB/OUTSIDE\n"
                                                "ln -s '" +
                                                canary +
                                                "/READONLY.TXT' READONLY.LNK\n"
                                                "ln '" +
                                                canary +
                                                "/READONLY.TXT' HARD.TXT\n"
                                                "ln -s '" +
                                                canary + "/GONE' SUB/DEEP/DANGLING\n");
  Files files = product.FilesIn("PROD");
  PlaceCanary(product.machine());
  auto before = Fingerprints(canary);

  for (const char* arguments : {"/QELFIRSTTIME", "again"}) {
    SCOPED_TRACE(arguments);
    RunResult run = product.RunQel({"EDITOR", arguments});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    ASSERT_TRUE(run.screen);
    EXPECT_EQ(StatusWord(*run.screen, kCompress), "Done (errorlevel 0)");
    EXPECT_EQ(StatusWord(*run.screen, kFiles), "Done");
    EXPECT_EQ(StatusWord(*run.screen, kDirectories), "Done");
    EXPECT_EQ(Fingerprints(canary), before);
    EXPECT_TRUE(fs::is_empty(product.machine().Host("PROD")));
    // The product, and what the links to files showed, as files.
    Files packed = product.Unpacked("ARC/EDITOR." + kind, kind);
    for (const auto& [path, state] : files) EXPECT_EQ(packed[path].content, state.content) << path;
    EXPECT_EQ(packed["READONLY.LNK"].content, "read-only");
    EXPECT_EQ(packed["HARD.TXT"].content, "read-only");
    EXPECT_EQ(packed.count("SUB/OUTSIDE/KEEP.TXT"), 0u) << "the link to a folder was followed";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinksLeftTest, testing::Values("ZIP", "ARJ", "LZH", "SQZ", "HYP"));

}  // namespace
}  // namespace qeltest
