#include "tests/archive/programs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/testkit/run_program.h"

namespace qeltest {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Output RunCommand(const std::string& command) {
  char errPath[] = "/tmp/qeltest-err-XXXXXX";
  int fd = mkstemp(errPath);
  if (fd >= 0) close(fd);
  Output result;
  FILE* pipe = popen((command + " 2>" + Quoted(errPath)).c_str(), "r");
  if (pipe) {
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  result.err = Slurp(errPath);
  unlink(errPath);
  return result;
}

bool HasProgram(const std::string& name) {
  return RunCommand("command -v " + Quoted(name) + " >/dev/null").status == 0;
}

Output RunArcdir(const TempMachine& machine, const std::string& arguments) {
  std::string program = ProgramPath("ARCDIR");
  return RunCommand("env -u TZ QELDRIVES=" + Quoted("C=" + machine.root()) + " " + Quoted(program) +
                    " " + arguments);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::stringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::vector<std::vector<std::string>> ArcdirEntries(const std::string& out) {
  std::vector<std::vector<std::string>> entries;
  for (const std::string& line : Lines(out)) {
    if (line.rfind("format\t", 0) == 0) continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    entries.push_back(fields);
  }
  return entries;
}

}  // namespace qeltest
