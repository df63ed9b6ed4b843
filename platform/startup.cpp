#include "platform/startup.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/console_session.h"
#include "platform/drive_map.h"
#include "platform/environment.h"
#include "platform/expanded_memory.h"
#include "platform/extended_memory.h"
#include "platform/host_environment.h"
#include "platform/memory.h"

extern char** environ;

namespace dos {
namespace detail {
std::string& ProgramDirectoryStorage();
}

namespace {

struct ProgramState {
  std::vector<std::string> arguments;
  std::vector<std::function<void()>> exitHandlers;
  bool ending = false;
};

ProgramState& State() {
  static ProgramState state;
  return state;
}

// QELHEAP: bytes, or KiB with a k suffix.
std::optional<uint32_t> ParseHeapSize(std::string_view text) {
  uint32_t multiplier = 1;
  if (!text.empty() && std::tolower(static_cast<unsigned char>(text.back())) == 'k') {
    multiplier = 1024;
    text.remove_suffix(1);
  }
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      value > 1024u * 1024u * 1024u / multiplier)
    return std::nullopt;
  return value * multiplier;
}

// QELEMS and QELXMS: KiB, 0 for no driver.
std::string ReadKiB(const std::vector<std::string>& environment, const char* name, uint32_t& kib) {
  auto text = HostVariable(environment, name);
  if (!text || text->empty()) return "";
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size() || value > 4u * 1024 * 1024)
    return std::string(name) + ": malformed value \"" + *text + "\"";
  kib = value;
  return "";
}

std::string HostProgramDirectory(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  std::string path = length > 0 ? std::string(buffer, static_cast<std::size_t>(length))
                                : std::string(argv0 ? argv0 : "");
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
}

}  // namespace

std::string ConfigurePlatform(const HostSettings& settings) {
  DriveMap& drives = Drives();
  std::string error = drives.Parse(HostVariable(settings.environment, "QELDRIVES").value_or(""));
  if (!error.empty()) return error;
  drives.AddProgramDrive(settings.programDirectory);
  drives.SetStart(settings.currentDirectory);

  uint32_t heapSize = 400 * 1024;
  if (auto text = HostVariable(settings.environment, "QELHEAP"); text && !text->empty()) {
    auto parsed = ParseHeapSize(*text);
    if (!parsed) return "QELHEAP: malformed value \"" + *text + "\"";
    heapSize = *parsed;
  }
  uint32_t emsKib = 4096, xmsKib = 15360;
  for (std::string message : {ReadKiB(settings.environment, "QELEMS", emsKib),
                              ReadKiB(settings.environment, "QELXMS", xmsKib)})
    if (!message.empty()) return message;
  ResetProgramMemory(heapSize);
  ResetEms(emsKib);
  ResetXms(xmsKib);

  std::string programDir = drives.ToDos(settings.programDirectory).value_or("");
  if (!programDir.empty() && programDir.back() != '\\') programDir += '\\';
  detail::ProgramDirectoryStorage() = programDir;
  BuildMasterEnvironment(settings.environment,
                         programDir.empty() ? std::string() : programDir + "COMMAND.COM");
  State().arguments = settings.arguments;
  return detail::StartConsole(settings.environment, settings.useTerminal,
                              settings.console == ConsoleKind::kLines);
}

void StartPlatform(int argc, char** argv, ConsoleKind console) {
  HostSettings settings;
  for (char** entry = environ; entry && *entry; ++entry) settings.environment.emplace_back(*entry);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) settings.currentDirectory = cwd;
  settings.programDirectory = HostProgramDirectory(argc > 0 ? argv[0] : nullptr);
  for (int i = 1; i < argc; ++i) settings.arguments.emplace_back(argv[i]);
  settings.useTerminal = true;
  settings.console = console;
  // Before the terminal opens, so that ncurses leaves these signals to us.
  detail::InstallSignalHandlers();
  std::string error = ConfigurePlatform(settings);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(255);
  }
}

const std::vector<std::string>& ProgramArguments() { return State().arguments; }

void AddExitHandler(std::function<void()> handler) {
  State().exitHandlers.push_back(std::move(handler));
}

bool ProgramEnding() { return State().ending; }

void ExitProgram(uint8_t status) {
  State().ending = true;
  auto& handlers = State().exitHandlers;
  while (!handlers.empty()) {
    auto handler = std::move(handlers.back());
    handlers.pop_back();
    handler();
  }
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace dos
