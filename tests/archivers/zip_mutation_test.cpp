// PKUNZIP's reader on damaged archives: every byte of real archives (bytes
// before the first header, ZIP64, a Unicode path field, a link, data
// descriptors) changed in turn, and every length cut: each opens or is
// refused, and each member extracts or fails its check, without a crash,
// a hang or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archivers/zip/zip_engine.h"
#include "tests/testkit/temp_machine.h"

namespace qeltest {
namespace {

namespace archivers = qel::archivers;

struct Discard final : archivers::MemberOutput {
  uint64_t bytes = 0;
  bool Write(std::span<const uint8_t> data) override {
    bytes += data.size();
    return bytes < (64u << 20);  // no damaged size makes it write for ever
  }
};

// Opens the bytes as an archive and extracts whatever opens.
void OpenAndExtract(TempMachine& machine, const std::string& bytes) {
  machine.WriteFile("M.ZIP", bytes);
  archivers::zip::ZipEngine engine;
  archivers::Outcome opened;
  auto reader = engine.Open("C:\\M.ZIP", opened);
  if (!reader) {
    EXPECT_NE(opened.failure, archivers::Failure::kNone);
    return;
  }
  for (std::size_t i = 0; i < reader->Members().size(); ++i) {
    if (reader->Members()[i].directory || reader->Members()[i].link) continue;
    Discard out;
    reader->Extract(i, out);
  }
}

TEST(ZipMutationTest, DamagedArchivesAreReadOrRefusedSafely) {
  TempMachine machine;
  const char* samples[] = {"golang-1.19-src/test-prefix.zip", "golang-1.19-src/zip64-2.zip",
                           "libcommons-compress-java/COMPRESS-479.zip",
                           "golang-1.19-src/symlink.zip",
                           "libcommons-compress-java/bla-stored-dd.zip"};
  for (const char* sample : samples) {
    SCOPED_TRACE(sample);
    std::ifstream in(std::string(QEL_ELSEWHERE) + "/" + sample, std::ios::binary);
    const std::string whole(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(whole.empty());
    for (std::size_t at = 0; at < whole.size(); ++at) {
      for (char value : {'\x00', '\xFF', static_cast<char>(whole[at] + 1)}) {
        std::string damaged = whole;
        damaged[at] = value;
        OpenAndExtract(machine, damaged);
      }
      OpenAndExtract(machine, whole.substr(0, at));
    }
  }
}

}  // namespace
}  // namespace qeltest
