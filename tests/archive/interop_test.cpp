// Archives made at test time by the real archivers Debian ships, listed
// through ARCDIR and compared with what the tools themselves list. A missing
// tool fails the test: CI installs them all.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/paths.h"
#include "tests/archive/programs.h"

namespace qeltest {
namespace {

struct Listed {
  std::string name;  // with '/' separators
  long size = 0;
  friend bool operator==(const Listed&, const Listed&) = default;
};

void PrintTo(const Listed& l, std::ostream* os) { *os << l.name << " (" << l.size << ")"; }

class InteropTest : public ::testing::Test {
 protected:
  InteropTest() {
    machine_.WriteFile("src/a.txt", "hello\n");
    std::string text;
    for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
    machine_.WriteFile("src/docs/ReadMe.Txt", text);
    machine_.WriteFile("src/docs/sub/deep.dat", std::string(3000, '\x5A'));
    machine_.WriteFile("comment.txt", "made by the interop test\n");
  }

  bool Need(std::initializer_list<const char*> programs) {
    for (const char* program : programs)
      if (!HasProgram(program)) {
        ADD_FAILURE() << program << " is not installed (see .ci/packages)";
        return false;
      }
    return true;
  }

  // Runs a shell command in the source folder; false (and a failure) when it fails.
  bool InSource(const std::string& command) {
    Output o = RunCommand("cd " + Quoted(machine_.Host("src")) + " && " + command);
    EXPECT_EQ(o.status, 0) << command << "\n" << o.err;
    return o.status == 0;
  }

  std::string ToolOutput(const std::string& command) {
    return RunCommand("cd " + Quoted(machine_.root()) + " && " + command).out;
  }

  // ARCDIR's entries whose codes lie in [low, high], Path and Name joined.
  std::vector<Listed> OurEntries(const std::string& archive, int low, int high,
                                 std::vector<std::vector<std::string>>* all = nullptr) {
    Output o = RunArcdir(machine_, Quoted("C:\\" + archive));
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<Listed> listed;
    for (const auto& fields : ArcdirEntries(o.out)) {
      if (all) all->push_back(fields);
      int code = std::stoi(fields.at(0));
      if (code < low || code > high) continue;
      std::string path = fields.at(1), name = fields.at(2);
      if (!path.empty() && path.back() != '\\') path += '\\';
      std::string whole = path + name;
      std::replace(whole.begin(), whole.end(), '\\', '/');
      listed.push_back({whole, std::stol(fields.at(3))});
    }
    return listed;
  }

  TempMachine machine_;
};

std::vector<Listed> Upper(std::vector<Listed> listed) {
  for (Listed& l : listed) l.name = dos::DosUpper(l.name);
  return listed;
}

bool IsDashes(const std::string& line, char dash) {
  return line.size() >= 4 && line.find_first_not_of(std::string(" ") + dash) == std::string::npos;
}

// The rows between the first two lines of dashes.
std::vector<std::vector<std::string>> Rows(const std::string& out, char dash) {
  std::vector<std::vector<std::string>> rows;
  int rulers = 0;
  for (const std::string& line : Lines(out)) {
    std::string head = line.substr(0, std::min<std::size_t>(line.size(), 12));
    if (IsDashes(head, dash)) {
      if (++rulers == 2) break;
      continue;
    }
    if (rulers == 1) rows.push_back(Words(line));
  }
  return rows;
}

TEST_F(InteropTest, InfoZipWithDirectoriesPathsAndComment) {
  if (!Need({"zip", "unzip"})) return;
  ASSERT_TRUE(InSource("zip -r -q -z ../t.zip a.txt docs < ../comment.txt"));
  std::vector<Listed> theirs;
  for (const auto& row : Rows(ToolOutput("unzip -l t.zip"), '-'))
    theirs.push_back({row.at(3), std::stol(row.at(0))});
  ASSERT_EQ(theirs.size(), 5u);  // three files and two directories
  std::vector<std::vector<std::string>> all;
  EXPECT_EQ(OurEntries("t.zip", 50, 58, &all), Upper(theirs));
  EXPECT_EQ(OurEntries("t.zip", 80, 88), Upper(theirs));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().at(0), "99");
  EXPECT_EQ(all.back().at(10), "made by the interop test");
}

TEST_F(InteropTest, ArjWithSubdirectoriesAndComment) {
  if (!Need({"arj"})) return;
  ASSERT_TRUE(InSource("arj a -r -y -z../comment.txt ../t.arj '*' > /dev/null"));
  std::vector<Listed> theirs;
  std::vector<std::string> lines = Lines(ToolOutput("arj v t.arj"));
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::size_t mark = lines[i].find(") ");
    if (lines[i].size() > 5 && mark == 3 && std::isdigit(static_cast<unsigned char>(lines[i][0])))
      theirs.push_back({lines[i].substr(5), std::stol(Words(lines[i + 1]).at(2))});
  }
  ASSERT_EQ(theirs.size(), 3u);
  std::vector<std::vector<std::string>> all;
  EXPECT_EQ(OurEntries("t.arj", 160, 167, &all), Upper(theirs));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().at(0), "169");
  EXPECT_EQ(all.front().at(2), "T.ARJ");
  EXPECT_EQ(all.front().at(10), "made by the interop test\\x0A");
}

TEST_F(InteropTest, Arc) {
  if (!Need({"arc"})) return;
  ASSERT_TRUE(InSource("arc a ../t.arc a.txt docs/ReadMe.Txt docs/sub/deep.dat > /dev/null"));
  std::vector<Listed> theirs;
  for (const auto& row : Rows(ToolOutput("arc l t.arc"), '='))
    theirs.push_back({row.at(0), std::stol(row.at(1))});
  ASSERT_EQ(theirs.size(), 3u);
  EXPECT_EQ(OurEntries("t.arc", 1, 44), Upper(theirs));
}

TEST_F(InteropTest, LhaEveryHeaderLevelAgainstLhasa) {
  if (!Need({"lha", "lhasa"})) return;
  for (int level = 0; level <= 2; ++level) {
    std::string digit = std::to_string(level);
    std::string archive = std::string(1, 'l').append(digit).append(".lzh");
    ASSERT_TRUE(InSource(std::string("lha a").append(digit).append(" ../").append(archive).append(
        " a.txt docs > /dev/null")));
    std::string bytes = machine_.ReadFile(archive);
    ASSERT_GT(bytes.size(), 21u);
    ASSERT_EQ(bytes[20], level) << "lha wrote another header level";
    std::vector<Listed> theirs;
    for (const auto& row : Rows(ToolOutput("lhasa l " + archive), '-')) {
      auto ratio = std::find_if(row.begin(), row.end(), [](const std::string& w) {
        return w.back() == '%' || w == "******";
      });
      ASSERT_TRUE(ratio != row.begin() && ratio != row.end());
      theirs.push_back({row.back(), std::stol(*(ratio - 1))});
    }
    ASSERT_EQ(theirs.size(), 5u) << level;
    // Levels 0 and 1 are upper-cased; level 2 keeps the case it stores.
    std::vector<Listed> ours = OurEntries(archive, 200, 249);
    EXPECT_EQ(ours, level == 2 ? theirs : Upper(theirs)) << "level " << level;
  }
}

}  // namespace
}  // namespace qeltest
