// Several QELCFGs saving different products at once, round after round,
// while a reader polls QEL.INI: the file is always there and whole, no
// section once written goes missing, and every product is in it at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/editor/qelcfg_machine.h"

namespace qeltest {
namespace {

constexpr int kSavers = 4;
constexpr int kRounds = 6;

std::string ProductName(int round, int saver) {
  return std::string(1, 'P')
      .append(std::to_string(round))
      .append("X")
      .append(std::to_string(saver));
}

// The product sections of the text, or none when the text is no whole file.
std::optional<std::set<std::string>> SectionsOf(const std::string& text) {
  if (text.rfind("[Common]\r\n", 0) != 0 || text.size() < 2 ||
      text.compare(text.size() - 2, 2, "\r\n") != 0)
    return std::nullopt;
  std::set<std::string> sections;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("[P", 0) == 0) sections.insert(line);
  return sections;
}

TEST(QelcfgConcurrentTest, SavesAtOnceLoseNoSectionAndTheFileIsNeverMissing) {
  QelcfgMachine cfg;
  cfg.WriteIni("[Common]\r\nUseArchiver=ZIP\r\n[Advanced]\r\nCreateNew=TRUE\r\n");
  std::atomic<bool> done = false;
  std::atomic<int> polls = 0, broken = 0, lost = 0;
  std::thread reader([&] {
    std::set<std::string> seen;
    while (!done) {
      std::ifstream file(cfg.machine.Host("WORK/QEL.INI"), std::ios::binary);
      std::stringstream text;
      text << file.rdbuf();
      auto sections = file ? SectionsOf(text.str()) : std::nullopt;
      ++polls;
      if (!sections) {
        ++broken;
        continue;
      }
      for (const std::string& section : seen) lost += !sections->count(section);
      seen.insert(sections->begin(), sections->end());
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> savers;
    for (int saver = 0; saver < kSavers; ++saver)
      savers.emplace_back([&cfg, round, saver] {
        RunResult run = cfg.Run({.arguments = {ProductName(round, saver)},
                                 .keys = "<Enter>C:\\PROD<Enter><Enter>GO.BAT<F10>"});
        EXPECT_EQ(run.exitStatus, 0) << ProductName(round, saver) << run.output;
      });
    for (std::thread& saver : savers) saver.join();
  }
  done = true;
  reader.join();
  EXPECT_EQ(broken, 0) << "of " << polls << " polls";
  EXPECT_EQ(lost, 0);
  std::string ini = cfg.Ini();
  for (int round = 0; round < kRounds; ++round)
    for (int saver = 0; saver < kSavers; ++saver)
      for (const char* part : {"-COMMON]\r\n", "-ADVANCED]\r\n"})
        EXPECT_NE(ini.find(std::string(1, '[').append(ProductName(round, saver)).append(part)),
                  std::string::npos)
            << ProductName(round, saver) << part;
  EXPECT_NE(ini.find("[Common]\r\nUseArchiver=ZIP\r\n"), std::string::npos);
  std::string folder = cfg.machine.Host("WORK");
  auto files = std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator());
  EXPECT_EQ(files, 1) << "only QEL.INI: no temporary is left";
}

}  // namespace
}  // namespace qeltest
