// Running a DOS program in DOSBox. Its private folder (a host tool's scratch
// folder, outside every drive) holds DOSBox's configuration for the run,
// links to the drives' folders, DOSBox's own log, and the folder DOSBox
// mounts as the run's own drive: the batch file that mounts the drives,
// sets the directory and the environment, runs the program and writes its
// errorlevel there. The folder goes when the run does; DOSBox holds its
// lock too, so that it stays while DOSBox lives, QEL killed or not.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/environment.h"
#include "platform/host/child.h"
#include "platform/host/dosbox.h"
#include "platform/host/environment.h"
#include "platform/host_tool.h"

namespace dos::detail {
namespace {

constexpr const char* kConfiguration = "QELRUN.CONF";
constexpr const char* kLog = "DOSBOX.LOG";
constexpr const char* kDrives = "drives";  // a link per drive to its folder
constexpr const char* kOwn = "dos";        // the run's own drive
constexpr const char* kTemporary = "tmp";  // DOSBox's TMPDIR
constexpr const char* kBatch = "QELRUN.BAT";
constexpr const char* kStarted = "STARTED.TXT";  // written just before the program
constexpr const char* kMissing = "MISSING.TXT";  // DOSBox found no program there
constexpr const char* kExit = "EXIT.TXT";        // its errorlevel
constexpr const char* kOutput = "OUTPUT.TXT";    // an archiver's output
constexpr std::size_t kOutputKept = 1 << 20;

// MOUNT's -size: bytes per sector, sectors per cluster, total and free
// clusters (16 bits each), so that DOS sees what the drive has free.
std::string SizeOf(const DosBoxDrive& drive) {
  constexpr uint64_t kSector = 512, kMostClusters = 65534, kFloppySectors = 2880;
  if (drive.floppy)
    return "512,1,2880," + std::to_string(std::min(drive.freeBytes / kSector, kFloppySectors));
  uint64_t perCluster = 1;
  while (drive.freeBytes / (kSector * perCluster) > kMostClusters && perCluster < 64)
    perCluster *= 2;
  uint64_t free = std::min(drive.freeBytes / (kSector * perCluster), kMostClusters);
  return "512," + std::to_string(perCluster) + "," + std::to_string(kMostClusters) + "," +
         std::to_string(free);
}

std::string BatchFile(const DosBoxStart& run, const std::string& folder, bool window) {
  std::ostringstream batch;
  const std::string own = std::string(1, run.ownDrive) + ":\\";
  batch << "@ECHO OFF\r\n";
  for (const DosBoxDrive& drive : run.drives)
    batch << "MOUNT " << drive.letter << " " << folder << "/" << kDrives << "/" << drive.letter
          << (drive.floppy ? " -t floppy" : "") << " -size " << SizeOf(drive) << " >NUL\r\n";
  batch << run.directory.substr(0, 2) << "\r\n";
  batch << "CD " << run.directory.substr(2) << "\r\n";
  for (const std::string& variable : run.environment) batch << "SET " << variable << "\r\n";
  batch << "IF NOT EXIST " << run.program << " GOTO QELMISSING\r\n";
  batch << "ECHO.>" << own << kStarted << "\r\n";
  if (window) batch << ">" << own << kOutput << " ";
  batch << (run.batch ? "CALL " : "") << run.program << run.tail << "\r\n";
  // IF ERRORLEVEL n holds for n and above: the first that holds, from the
  // top, is the errorlevel. DOSBox reads a batch file a line at a time, so
  // the small ones, the common ones, are tried first; the rest after a jump.
  constexpr int kSmall = 16;
  batch << "IF ERRORLEVEL " << kSmall << " GOTO QELHIGH\r\n";
  for (int level = kSmall - 1; level > 0; --level)
    batch << "IF ERRORLEVEL " << level << " GOTO QEL" << level << "\r\n";
  for (int level = 0; level <= 255; ++level)
    batch << ":QEL" << level << "\r\nECHO " << level << ">" << own << kExit << "\r\nEXIT\r\n";
  batch << ":QELHIGH\r\n";
  for (int level = 255; level > kSmall; --level)
    batch << "IF ERRORLEVEL " << level << " GOTO QEL" << level << "\r\n";
  batch << "GOTO QEL" << kSmall << "\r\n";
  batch << ":QELMISSING\r\nECHO.>" << own << kMissing << "\r\nEXIT\r\n";
  return batch.str();
}

// Read after the user's own settings: what QEL's machine has not, DOS
// does not get in DOSBox either.
std::string Configuration(const DosBoxStart& run) {
  std::string text =
      "# QEL's settings for one run of a DOS program, read after the user's own.\n[dos]\n";
  if (!run.ems) text += "ems=false\n";
  if (!run.xms) text += "xms=false\n";
  return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  return !file.fail();
}

std::string ReadFile(const std::string& path, std::size_t kept) {
  // Through the C library: a failed read ends the text where it failed,
  // where a stream buffer's iterator would throw.
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    while (std::size_t got = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, got);
    std::fclose(file);
  }
  if (text.size() > kept) text.erase(0, text.size() - kept);
  return text;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// DOSBox loads the user's settings when there are any: asked for none, it
// would write a default file into the user's home.
bool UserHasSettings(const std::vector<std::string>& environment) {
  auto home = HostVariable(environment, "HOME");
  if (!home || home->empty()) return false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(*home + "/.dosbox", error)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("dosbox") && name.ends_with(".conf")) return true;
  }
  return false;
}

// DOSBox's own environment: the host's, with SDL's dummy drivers where
// there is no display for a window and no sound to go with it, and the
// run's folder for what DOSBox and its libraries put in TMPDIR.
std::vector<std::string> DosBoxHostEnvironment(const ChildStart& start,
                                               const std::string& temporary) {
  std::vector<std::string> environment = start.environment;
  std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("TMPDIR="); });
  environment.push_back("TMPDIR=" + temporary);
  auto set = [&](const char* name) { return HostVariable(environment, name).value_or("") != ""; };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    if (!set("SDL_VIDEODRIVER")) environment.push_back("SDL_VIDEODRIVER=dummy");
    if (!set("SDL_AUDIODRIVER")) environment.push_back("SDL_AUDIODRIVER=dummy");
  }
  return environment;
}

// What DOSBox last said it failed at, for a run that never reached the
// program.
std::string DosBoxComplaint(const std::string& log) {
  std::istringstream lines(log);
  std::string line, last;
  while (std::getline(lines, line))
    if (line.find("rror") != std::string::npos) last = line;
  while (!last.empty() && (last.back() == '\r' || last.back() == ' ')) last.pop_back();
  return last.empty() ? "DOSBox did not start the program" : "DOSBox: " + last;
}

ChildOutcome Refused(ErrorCode error, std::string why) {
  return {.error = error, .why = std::move(why)};
}

}  // namespace

ChildOutcome RunInDosBox(const ChildStart& start) {
  const DosBoxStart& run = *start.dosBox;
  HostScratch* scratch = run.folder.get();
  const std::string& folder = scratch->hostPath();
  const std::string own = folder + "/" + kOwn + "/";
  bool made = scratch->MakeFolder(kDrives) == kNoError && scratch->MakeFolder(kOwn) == kNoError &&
              scratch->MakeFolder(kTemporary) == kNoError;
  for (const DosBoxDrive& drive : run.drives) {
    std::string link = folder + "/" + kDrives + "/" + drive.letter;
    made = made && symlink(drive.hostRoot.c_str(), link.c_str()) == 0;
  }
  made = made && WriteFile(own + kBatch, BatchFile(run, folder, start.window.has_value())) &&
         WriteFile(folder + "/" + kConfiguration, Configuration(run));
  int log = open((folder + "/" + kLog).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (!made || log < 0) {
    if (log >= 0) close(log);
    return Refused(kAccessDenied, "DOSBox's files could not be written in " + folder);
  }

  std::vector<std::string> environment = DosBoxHostEnvironment(start, folder + "/" + kTemporary);
  ChildStart dosBox = start;
  dosBox.hostDirectory = folder;
  dosBox.arguments = {run.emulator};
  if (UserHasSettings(environment)) dosBox.arguments.push_back("-userconf");
  const std::string ownLetter(1, run.ownDrive);
  for (std::string argument :
       {std::string("-conf"), folder + "/" + kConfiguration, std::string("-noautoexec"),
        std::string("-c"), "@MOUNT " + ownLetter + " " + folder + "/" + kOwn + " >NUL",
        std::string("-c"), "@CALL " + ownLetter + ":\\" + kBatch, std::string("-c"),
        std::string("@EXIT")})
    dosBox.arguments.push_back(std::move(argument));
  ChildOutcome outcome =
      RunHostChild(dosBox, environment,
                   {.output = log, .shared = scratch->hostDescriptor(), .terminal = !start.window});
  close(log);
  if (outcome.error != kNoError || outcome.signal != 0) return outcome;

  if (Exists(own + kMissing)) return Refused(kFileNotFound, "DOSBox did not find " + run.program);
  if (!Exists(own + kStarted))
    return Refused(kGeneralFailure, DosBoxComplaint(ReadFile(folder + "/" + kLog, kOutputKept)));
  std::string level = ReadFile(own + kExit, 16);
  int errorlevel = -1;
  if (!level.empty() && std::isdigit(static_cast<unsigned char>(level.front())))
    errorlevel = std::stoi(level);
  if (errorlevel < 0 || errorlevel > 255) {
    outcome.exitWord = kEndedByCriticalError;
    outcome.why = "DOSBox closed before the program ended";
  } else {
    outcome.exitWord = static_cast<uint16_t>(errorlevel);
  }
  if (start.window)
    outcome.windowLines = DrawInWindow(ReadFile(own + kOutput, kOutputKept), *start.window);
  return outcome;
}

}  // namespace dos::detail
