/*
 * Runs a program as a child process with pipes on its three standard streams and reports its
 * output, how it ended and the screen it left. RunProgram builds the environment and arguments and
 * forks; Exchange then moves data and applies the timeout and the signals until both outputs
 * close, and WaitUntil collects the exit status. Last, the screen file named to the child in
 * QELSCREEN is parsed into a ScreenDump. The kill of a whole process tree works from parent
 * numbers in /proc, so it depends on Linux.
 */
#include "tests/testkit/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/cp437.h"

namespace qeltest {
namespace {

namespace fs = std::filesystem;

// Capitals only: a lower-case digit gives -1, which makes Parse reject the dump.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A newline ends a line and does not start another: "a\nb\n" gives two lines, "a\n\nb" three. The
// views point into `text`, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

using Clock = std::chrono::steady_clock;

// Stands for no deadline. It is the clock's largest value, so adding to it or subtracting from it
// could overflow; test for it first, as PollTimeout does.
constexpr Clock::time_point kNever = Clock::time_point::max();

// Milliseconds left until the earlier of the deadlines, -1 without one.
int PollTimeout(Clock::time_point deadline, Clock::time_point other = kNever) {
  Clock::time_point until = std::min(deadline, other);
  if (until == kNever) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// When the child gets a signal of the test's: at a time, or once asked.
struct Termination {
  Clock::time_point at = kNever;
  std::function<bool()> when;
  int signal = SIGTERM;

  bool Due() {
    if (at != kNever && Clock::now() >= at) return true;
    return when && when();
  }
  // A condition cannot wake poll, so it is asked again about every millisecond. `at` can be left
  // out then, because Due checks it on each of those rounds.
  Clock::time_point Next() const { return when ? Clock::now() + std::chrono::milliseconds(1) : at; }
  // Disarms both triggers, so the signal is sent once.
  void Done() {
    at = kNever;
    when = nullptr;
  }
};

// The processes whose parent is in `parents`, read from /proc.
std::vector<pid_t> ChildrenOf(const std::set<pid_t>& parents) {
  std::vector<pid_t> children;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; it is then skipped.
    if (!std::getline(stat, line)) continue;
    // The command name stands in parentheses and may itself hold spaces and parentheses, so
    // parsing starts after the last one. From "12 (a) b) S 7" it reads state S and parent 7.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
    if (parents.count(static_cast<pid_t>(parent))) children.push_back(std::stoi(name));
  }
  return children;
}

// When the whole tree is to be killed.
struct KillAll {
  Clock::time_point at = kNever;
  std::string whenFile;
  bool Due() const { return Clock::now() >= at || (!whenFile.empty() && fs::exists(whenFile)); }
  bool Armed() const { return at != kNever || !whenFile.empty(); }
};

// Feeds `input` to the child and collects its two outputs until both close.
// When the termination is due the child gets its signal; when `killAll` is
// due it and all it started are killed; past the deadline its process group
// is killed.
void Exchange(int in, int out, int err, std::string_view input, pid_t child,
              Clock::time_point deadline, Termination& terminate, KillAll killAll,
              RunResult& result) {
  pollfd fds[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {in, POLLOUT, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  // Counts the two outputs only: input not yet written does not keep the loop going.
  int open = 2;
  if (input.empty()) {
    // With nothing to send, closing at once gives the child an end of file instead of a wait. poll
    // skips an entry whose descriptor is negative.
    close(in);
    fds[2].fd = -1;
  }
  while (open > 0) {
    if (deadline != kNever && Clock::now() >= deadline) {
      // A negative number addresses the process group that RunProgram sets up for the child.
      kill(-child, SIGKILL);
      result.timedOut = true;
      deadline = kNever;
    }
    if (terminate.Due()) {
      kill(child, terminate.signal);
      terminate.Done();
    }
    if (killAll.Armed() && killAll.Due()) {
      KillProcessTree(child);
      result.killedAll = true;
      killAll = KillAll();
    }
    // A file to watch for is looked at every few milliseconds.
    Clock::time_point next = terminate.Next();
    if (killAll.Armed())
      next = std::min({next, killAll.at, Clock::now() + std::chrono::milliseconds(2)});
    // An interrupted poll leaves no usable events, so the round starts again.
    if (poll(fds, 3, PollTimeout(deadline, next)) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report POLLHUP without POLLIN; it must still be read, since the read
      // that returns 0 is what closes it here and lowers `open`.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t put = write(in, input.data(), input.size());
      if (put > 0) input.remove_prefix(static_cast<std::size_t>(put));
      if (put <= 0 || input.empty()) {
        close(in);
        fds[2].fd = -1;
      }
    }
  }
  // Reached with the pipe still open when the child closed its outputs before taking all its
  // input.
  if (fds[2].fd >= 0) close(fds[2].fd);
}

// The child's wait status once it has ended. Past the deadline (a program
// that closed its outputs but runs on) its process group is killed.
int WaitUntil(pid_t child, Clock::time_point deadline, RunResult& result) {
  int status = 0;
  // waitpid gives 0 while the child runs; once it has ended, the call stores its status and the
  // loop stops. Without a deadline the loop is skipped and the blocking wait below does the work.
  while (deadline != kNever && waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      result.timedOut = true;
      kill(-child, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (deadline == kNever || result.timedOut) waitpid(child, &status, 0);
  return status;
}

}  // namespace

// Stops each process before looking for its children, so that it cannot fork behind the search.
// With 100 the parent of 101 and 101 of 102, the first look finds 101, the second 102 and the
// third nobody new. Parent numbers also find children that moved to another process group, which a
// group kill would miss.
void KillProcessTree(pid_t root) {
  std::set<pid_t> frozen = {root};
  kill(root, SIGSTOP);
  // Until a look finds nobody new: a process not yet frozen may fork.
  for (bool more = true; more;) {
    more = false;
    for (pid_t pid : ChildrenOf(frozen)) {
      if (!frozen.insert(pid).second) continue;
      kill(pid, SIGSTOP);
      more = true;
    }
  }
  // Killing waits until the search is over: the children of a dead process get another parent and
  // would no longer be found.
  for (pid_t pid : frozen) kill(pid, SIGKILL);
}

// Expects a header, then one line of UTF-8 text per row, then one line of attributes per row with
// two hex digits per cell. A screen of 80 by 25 thus has 51 lines, and its attribute lines have
// 160 digits each. Any mismatch gives nullopt, not a partial dump.
std::optional<ScreenDump> ScreenDump::Parse(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  ScreenDump dump;
  int visible = 0;
  if (lines.empty() ||
      std::sscanf(std::string(lines[0]).c_str(), "mode %d cols %d rows %d cursor %d %d visible %d",
                  &dump.mode, &dump.columns, &dump.rows, &dump.cursorColumn, &dump.cursorRow,
                  &visible) != 6)
    return std::nullopt;
  dump.cursorVisible = visible == 1;
  // Rows are checked first, because a negative number would turn into a huge size in the
  // comparison.
  if (dump.rows < 1 || lines.size() != static_cast<std::size_t>(1 + 2 * dump.rows))
    return std::nullopt;
  for (int row = 0; row < dump.rows; ++row) {
    std::string_view line = lines[1 + row];
    std::u32string chars;
    for (std::size_t at = 0; at < line.size();) chars += dos::NextUtf8(line, at);
    // Counts characters, not bytes: a box-drawing character is one cell but three bytes of UTF-8.
    if (chars.size() != static_cast<std::size_t>(dump.columns)) return std::nullopt;
    dump.chars.push_back(chars);
  }
  for (int row = 0; row < dump.rows; ++row) {
    std::string_view line = lines[1 + dump.rows + row];
    if (line.size() != static_cast<std::size_t>(2 * dump.columns)) return std::nullopt;
    std::vector<uint8_t> attrs;
    for (std::size_t i = 0; i < line.size(); i += 2) {
      int high = HexDigit(line[i]), low = HexDigit(line[i + 1]);
      if (high < 0 || low < 0) return std::nullopt;
      attrs.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    dump.attrs.push_back(attrs);
  }
  return dump;
}

// Row and column count from 1, and a negative length means the rest of the row. A row outside the
// dump, or a column more than one past the end, throws std::out_of_range.
std::string ScreenDump::Text(int row, int column, int length) const {
  const std::u32string& line = chars.at(row - 1);
  std::size_t from = static_cast<std::size_t>(column - 1);
  std::size_t count = length < 0 ? std::u32string::npos : static_cast<std::size_t>(length);
  std::string out;
  for (char32_t c : line.substr(from, count)) dos::AppendUtf8(out, c);
  return out;
}

namespace {

std::string FolderOf(const char* variable, const char* built) {
  const char* dir = std::getenv(variable);
  // A variable set to an empty string counts as not set.
  return dir && *dir ? dir : built;
}

}  // namespace

// A name with a slash is used as it is. Otherwise the programs' folder goes before the test
// programs' one, whose path is returned unchecked: a program missing from both shows up as exit
// status 127.
std::string ProgramPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  std::string path = ProgramsFolder() + "/" + program;
  if (fs::exists(path)) return path;
  return TestProgramsFolder() + "/" + program;
}

int TimeoutScale() {
  const char* text = std::getenv("QEL_TEST_TIMEOUT_SCALE");
  int scale = text ? std::atoi(text) : 1;
  // atoi gives 0 for text that is no number, so such text, zero and negative values all mean a
  // factor of 1.
  return scale > 0 ? scale : 1;
}

std::string ProgramsFolder() { return FolderOf("QEL_BIN_DIR", QEL_PROGRAMS_DIR); }
std::string TestProgramsFolder() { return FolderOf("QEL_TEST_BIN_DIR", QEL_TEST_PROGRAMS_DIR); }

RunResult RunProgram(const TempMachine& machine, const RunOptions& options) {
  // The dump lives outside the machine's drives, where no program looks.
  std::string dumpDir = (fs::temp_directory_path() / "qelrun-XXXXXX").string();
  if (!mkdtemp(dumpDir.data())) throw std::runtime_error("mkdtemp failed");
  std::string dumpFile = dumpDir + "/screen.txt";

  // This list is the child's whole environment; nothing else is inherited from the test's own.
  std::vector<std::string> environment = {"QELDRIVES=" + machine.Expand(options.drives),
                                          "QELSCREEN=" + dumpFile};
  // A sanitizer build's settings (CI's suppressions) reach the programs too.
  for (const char* sanitizer : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
    if (const char* value = std::getenv(sanitizer))
      environment.push_back(std::string(sanitizer) + "=" + value);
  for (const std::string& entry : options.environment) environment.push_back(machine.Expand(entry));
  std::string path = ProgramPath(options.program);
  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());

  int in[2], out[2], err[2];
  // Closed on exec, so the program does not hold spare pipe ends; with its own copy of in[1] it
  // would never see the end of its input. The copies dup2 makes on 0, 1 and 2 lack the flag and
  // stay open.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  std::string folder = machine.Host(options.currentFolder);
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // its own group, so that a timeout ends what it started too
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> args, env;
    for (std::string& arg : argv) args.push_back(arg.data());
    for (std::string& entry : environment) env.push_back(entry.data());
    args.push_back(nullptr);
    env.push_back(nullptr);
    if (chdir(folder.c_str()) == 0) execve(path.c_str(), args.data(), env.data());
    // _exit skips the exit handlers and buffered output that the child copied from the test.
    _exit(127);
  }
  close(in[0]);
  // The parent's copies of the write ends must go, or the outputs would never report their end and
  // Exchange would not finish.
  close(out[1]);
  close(err[1]);
  // Done in the parent as well as in the child, so the group exists before the first group kill,
  // whichever of the two runs first.
  setpgid(child, child);
  RunResult result;
  Clock::time_point deadline = kNever;  // none
  // A timeout of 0 means no deadline. Otherwise 10 seconds with a scale of 3 allow 30.
  if (int seconds = options.timeoutSeconds * TimeoutScale(); seconds > 0)
    deadline = Clock::now() + std::chrono::seconds(seconds);
  Termination terminate{.when = options.terminateWhen};
  if (options.terminateAfterMs > 0)
    terminate.at = Clock::now() + std::chrono::milliseconds(options.terminateAfterMs);
  if (options.terminateSignal != 0) terminate.signal = options.terminateSignal;
  KillAll killAll{.whenFile = options.killAllWhen};
  if (options.killAllAfterMs > 0)
    killAll.at = Clock::now() + std::chrono::milliseconds(options.killAllAfterMs);
  Exchange(in[1], out[0], err[0], options.input, child, deadline, terminate, killAll, result);
  int status = WaitUntil(child, deadline, result);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);

  std::ifstream dump(dumpFile, std::ios::binary);
  // A program that wrote no dump leaves `screen` as it was; one that Parse rejects makes it empty.
  if (dump) {
    std::stringstream text;
    text << dump.rdbuf();
    result.screen = ScreenDump::Parse(text.str());
  }
  std::error_code ignored;
  fs::remove_all(dumpDir, ignored);
  return result;
}

RunResult RunProgram(const TempMachine& machine, const std::string& program,
                     const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment) {
  RunOptions options;
  options.program = program;
  options.arguments = arguments;
  options.environment = environment;
  return RunProgram(machine, options);
}

MachineOptions WithEnvironment(std::vector<std::string> environment) {
  MachineOptions options;
  options.environment = std::move(environment);
  return options;
}

}  // namespace qeltest
