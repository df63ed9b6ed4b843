#include "tests/launcher/product_machine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "launcher/archiver_commands.h"
#include "tests/launcher/step_machine.h"

namespace qeltest {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kProductTime = 1600000000;  // 2020-09-13, an even second

std::string YesNo(bool value) { return value ? "Yes" : "No"; }

std::string Ini(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

ProductMachine::ProductMachine()
    : machine_(MachineOptions{.folders = {"PROD", "ARC", "BAK", "TEMP", "BIN"}}),
      outside_(machine_.root() + "-outside") {
  fs::create_directories(HomeFolder());
  fs::create_directories(TempFolder());
}

ProductMachine::~ProductMachine() {
  std::error_code ignored;
  fs::remove_all(outside_, ignored);
}

void ProductMachine::WriteIni(const ProductSettings& s) {
  settings_ = s;
  for (const std::string* folder : {&s.productDirectory, &s.archiveDirectory, &s.backupDirectory,
                                    &s.temporaryDirectory, &s.swapDirectory})
    machine_.MakeFolder(HostFolder(*folder));
  std::vector<std::string> lines = {
      "[Common]", "UseArchiver=" + s.kind, "UseSubdirectories=" + YesNo(s.useSubdirectories),
      "TemporaryArchiveDir=" + s.temporaryDirectory, "SwapDirectory=" + s.swapDirectory};
  lines.insert(lines.end(), s.more.begin(), s.more.end());
  lines.insert(
      lines.end(),
      {"[Advanced]", "CreateNew=" + YesNo(s.createNew),
       "MakeBackup=" + (s.backup ? s.backupDirectory : std::string()),
       "AddToPath=" + YesNo(s.addToPath), "WaitAfterExecute=" + YesNo(s.waitAfterExecute),
       "RestoreScreen=" + YesNo(s.restoreScreen), "RepackUnchanged=" + YesNo(s.repackUnchanged),
       "[EDITOR-Common]", "ProductDirectory=" + s.productDirectory,
       "ProductArchiveDirectory=" + s.archiveDirectory, "ProductMainProgram=" + s.mainProgram,
       "StartingDirectory=" + s.startingDirectory});
  machine_.WriteFile("QEL.INI", Ini(lines));
}

std::string ProductMachine::HostFolder(const std::string& dosDirectory) {
  std::string folder = dosDirectory.substr(dosDirectory.find(':') + 1);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

void ProductMachine::PlaceProduct(const Files& files) {
  for (const auto& [path, state] : files) {
    std::string relative = ProductFolder() + "/" + path;
    std::string host = machine_.Host(relative);
    machine_.WriteFile(relative, state.content);
    SetHostTime(host, state.time);
    // A file named *.SYS is hidden and system, as DOS keeps such files.
    if (path.size() > 4 && path.substr(path.size() - 4) == ".SYS")
      setxattr(host.c_str(), "user.DOSATTRIB", "0x26", 4, 0);
  }
}

void ProductMachine::WriteMainProgram(const std::string& relative, const std::string& then) {
  std::string root = machine_.root();
  machine_.WriteFile(relative,
                     "#!/bin/sh\n"
                     "{ echo \"dir=$(pwd)\"; echo \"args=$*\"; echo \"path=$PATH\"; } > " +
                         root +
                         "/SEEN.TXT\n"
                         "(cd '" +
                         root + "/" + ProductFolder() + "' && find . -type f | sort) > " + root +
                         "/SEEN-FILES.TXT\n" + then + "\n");
  chmod(machine_.Host(relative).c_str(), 0755);
  SetHostTime(machine_.Host(relative), kProductTime);
}

void ProductMachine::WriteArchiver(const std::string& name, const std::string& script,
                                   const std::string& folder) {
  std::string relative = folder + "/" + name;
  machine_.WriteFile(relative, "#!/bin/sh\nREAL='" + ProgramPath(name) + "'\n" + script + "\n");
  chmod(machine_.Host(relative).c_str(), 0755);
}

ProductSettings ProductMachine::WithZipStandIn(ProductSettings settings, const std::string& name,
                                               const std::string& script) {
  WriteArchiver(name, script);
  settings.more.push_back((name == "PKZIP.EXE" ? "PKZIPPath=C:\\BIN\\" : "PKUNZIPPath=C:\\BIN\\") +
                          name);
  return settings;
}

RunResult ProductMachine::RunQel(const std::vector<std::string>& arguments, RunOptions options) {
  options.program = "QEL";
  options.arguments = arguments;
  auto given = [&](const std::string& name) {
    return std::any_of(options.environment.begin(), options.environment.end(),
                       [&](const std::string& entry) { return entry.starts_with(name + "="); });
  };
  for (const std::string& entry :
       {std::string("PATH=/usr/bin:/bin"), "HOME=" + HomeFolder(), "TMPDIR=" + TempFolder()})
    if (!given(entry.substr(0, entry.find('=')))) options.environment.push_back(entry);
  return RunProgram(machine_, options);
}

pid_t ProductMachine::RunningDosBox() const {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Read with the C library: a process that ends meanwhile fails the read
    // (ESRCH), which a stream buffer's iterator throws on.
    std::string line;
    if (std::FILE* file = std::fopen((entry.path() / "cmdline").c_str(), "rb")) {
      char chunk[4096];
      while (std::size_t got = std::fread(chunk, 1, sizeof chunk, file)) line.append(chunk, got);
      std::fclose(file);
    }
    if (line.find(TempFolder()) != std::string::npos &&
        line.find("-noautoexec") != std::string::npos)
      return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

Files ProductMachine::FilesIn(const std::string& folder) const {
  Files files;
  fs::path top = machine_.Host(folder);
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(top, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_symlink() || !it->is_regular_file()) continue;  // a link is no file
    std::string relative = it->path().lexically_relative(top).string();
    files[relative] = {machine_.ReadFile(folder + "/" + relative), HostTime(it->path().string())};
  }
  return files;
}

Files ProductMachine::Unpacked(const std::string& archive, const std::string& kind) {
  if (!fs::is_regular_file(machine_.Host(archive))) return {};
  std::string folder = "UNPACKED" + std::to_string(++unpacks_);
  machine_.MakeFolder(folder + "/OUT");
  // A copy under the kind's own extension, since a backup is named .BAK.
  std::string copy = folder + "/PRODUCT." + kind;
  fs::copy_file(machine_.Host(archive), machine_.Host(copy));
  qel::ProductConfig config = ArchiverConfig(kind, "PRODUCT", "C:\\" + folder + "\\");
  if (RunArchiver(qel::UnpackingCommand(config), folder + "/OUT").exitStatus != 0) return {};
  return FilesIn(folder + "/OUT");
}

RunResult ProductMachine::RunArchiver(const qel::ArchiverCommand& command,
                                      const std::string& folder) {
  return RunProgram(machine_, {.program = command.program.str(),
                               .arguments = Words(command.parameters.str()),
                               .currentFolder = folder});
}

qel::ProductConfig ArchiverConfig(const std::string& kind, const std::string& name,
                                  const std::string& archiveDirectory) {
  qel::ProductConfig config;
  config.UseArchiver = kind;
  config.ProductName = name;
  config.ProductArchiveDirectory = archiveDirectory;
  config.TemporaryArchiveDir = "C:\\TEMP\\";
  config.PKZIPPath = "PKZIP.EXE";
  config.PKUNZIPPath = "PKUNZIP.EXE";
  config.ARJPath = "ARJ.EXE";
  config.LZHPath = "LHA.EXE";
  config.SQZPath = "SQZ.EXE";
  config.HYPERPath = "HYPER.EXE";
  return config;
}

void ProductMachine::ExpectNothingLost(const Files& product, const std::string& kind,
                                       const std::string& what) {
  const Files places[] = {FilesIn(ProductFolder()), Unpacked(ArchiveFile(kind), kind),
                          Unpacked(BackupFile(), kind)};
  for (const auto& [path, state] : product) {
    bool kept = false;
    for (const Files& place : places) {
      auto it = place.find(path);
      kept = kept || (it != place.end() && it->second.content == state.content);
    }
    EXPECT_TRUE(kept) << what << ": " << path << " is lost";
  }
}

Files ProductMachine::StandardProduct() {
  std::string data;
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 7 % 251);
  Files files = {{"README.TXT", {"Read me first.\r\n"}},
                 {"EDITOR.DAT", {data}},
                 {"SUB/DATA.DAT", {data.substr(100)}},
                 {"SUB/EMPTY.TXT", {""}},
                 {"SUB/DEEP/NOTES.TXT", {"Notes deep down.\r\n"}},
                 {"SUB/HIDDEN.SYS", {"hidden and system"}},
                 // A host name, longer than the readers keep, with blanks.
                 {"SUB/DEEP/Long Name Of A File.text", {"a long name"}}};
  int64_t time = kProductTime;
  for (auto& [path, state] : files) state.time = time += 2;
  return files;
}

Files ProductMachine::PackStandardProduct(const ProductSettings& settings) {
  WriteIni(settings);
  PlaceProduct(StandardProduct());
  WriteMainProgram("PROD/MAIN.EXE");
  Files files = FilesIn("PROD");
  RunResult first = RunQel({"EDITOR", "/QELFIRSTTIME"});
  EXPECT_EQ(first.exitStatus, 0) << first.output;
  return files;
}

std::map<std::string, std::string> Fingerprints(const std::string& hostFolder) {
  std::map<std::string, std::string> prints;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(hostFolder, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    std::string path = it->path().string();
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) continue;
    char attr[32] = {};
    lgetxattr(path.c_str(), "user.DOSATTRIB", attr, sizeof attr - 1);
    // A folder's time changes with what comes and goes in it, not with it.
    std::string print = std::to_string(info.st_mode) + " " + attr;
    if (!S_ISDIR(info.st_mode))
      print += " " + std::to_string(info.st_mtime) + " " + std::to_string(info.st_nlink);
    if (S_ISLNK(info.st_mode)) {
      print += " -> " + fs::read_symlink(it->path(), ignored).string();
    } else if (S_ISREG(info.st_mode)) {
      std::ifstream file(path, std::ios::binary);
      print += " " + std::string(std::istreambuf_iterator<char>(file), {});
    }
    prints[fs::relative(it->path(), hostFolder).string()] = print;
  }
  return prints;
}

void PlaceCanary(TempMachine& machine, const std::string& folder) {
  machine.WriteFile(folder + "/KEEP.TXT", "the user's own file");
  machine.WriteFile(folder + "/READONLY.TXT", "read-only");
  machine.WriteFile(folder + "/DEEP/HIDDEN.TXT", "hidden");
  chmod(machine.Host(folder + "/READONLY.TXT").c_str(), 0444);
  setxattr(machine.Host(folder + "/DEEP/HIDDEN.TXT").c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  SetHostTime(machine.Host(folder + "/KEEP.TXT"), kProductTime);
}

std::string StatusWord(const ScreenDump& screen, int line) {
  static const int kRows[] = {6, 8, 9, 10, 11, 12, 13, 15, 16, 17};
  std::string text = screen.Text(kRows[line - 1], 42, 38);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace qeltest
