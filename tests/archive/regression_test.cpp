// Inputs that once made a reader fail are kept in regressions/; each is
// walked under every extension, with and without the scan options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/archive/listing.h"

namespace qeltest {
namespace {

class RegressionTest : public ArchiveTest {};

TEST_F(RegressionTest, KeptInputsEndTheirWalk) {
  const char* extensions[] = {"ARC", "PAK", "ZIP", "LZH", "ZOO", "EXE", "MD",
                              "ARJ", "HYP", "SQZ", "DWC", "LBR", "GIF", "JPG"};
  std::filesystem::path folder = QEL_ARCHIVE_REGRESSIONS;
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (!file.is_regular_file() || file.path().filename() == "README") continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    for (int options = 0; options < 2; ++options) {
      qel::ArcScanSfx = qel::ArcAnyExt = options == 1;
      for (const char* extension : extensions) {
        Listing l = List(std::string("R.") + extension, bytes.str());
        EXPECT_TRUE(l.ended) << file.path() << " as " << extension;
      }
    }
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace qeltest
