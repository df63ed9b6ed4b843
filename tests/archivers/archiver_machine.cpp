#include "tests/archivers/archiver_machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "platform/dos_files.h"
#include "tests/archivers/archiver_kinds.h"

namespace qeltest {
namespace {

std::string DosFolder(const std::string& folder) {
  std::string path = "C:\\" + folder;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

void Walk(const TempMachine& machine, const std::string& folder, const std::string& relative,
          TreeState& tree) {
  dos::FileSystem& files = dos::Files();
  dos::DosAttr all(dos::DosAttr::kHidden | dos::DosAttr::kSystem | dos::DosAttr::kDirectory);
  std::string base = DosFolder(relative.empty() ? folder : folder + "/" + relative);
  dos::FindState state;
  for (auto s = files.FindFirst(dos::DosPath(base + "\\*.*"), all, state); s.ok();
       s = files.FindNext(state)) {
    const dos::FoundFile& found = state.found;
    if (found.name == "." || found.name == "..") continue;
    std::string path = relative.empty() ? found.name : relative + "/" + found.name;
    FileState file;
    file.directory = found.attr.Directory();
    file.attr = found.attr.bits();
    file.permissions = found.permissions;
    if (!file.directory) {
      file.size = found.size;
      file.time = found.time.packed();
      file.content = machine.ReadFile(folder + "/" + path);
    }
    tree[path] = file;
    if (file.directory) Walk(machine, folder, path, tree);
  }
}

}  // namespace

void PrintTo(const FileState& state, std::ostream* os) {
  *os << (state.directory ? "directory" : "file") << " size " << state.size << " time " << std::hex
      << state.time << " attr " << int{state.attr} << " permissions " << std::oct
      << state.permissions << std::dec
      << (state.content.size() <= 16 ? " \"" + state.content + "\"" : "");
}

dos::DosDateTime SampleTime(int offset) {
  // 1994-06-15 13:45:30 plus offset seconds, kept to DOS's two seconds.
  int seconds = 30 + offset;
  int minute = 45 + seconds / 60;
  seconds %= 60;
  uint16_t date = (14 << 9) | (6 << 5) | 15;
  uint16_t time = static_cast<uint16_t>((13 << 11) | (minute << 5) | (seconds / 2));
  return dos::DosDateTime::FromParts(date, time);
}

void PutFile(const TempMachine& machine, const std::string& relative, const std::string& content,
             dos::DosDateTime time, dos::DosAttr attr, uint16_t permissions) {
  machine.WriteFile(relative, content);
  dos::FileSystem& files = dos::Files();
  dos::DosPath path(DosFolder(relative));
  auto handle = files.Open(path, dos::kOpenReadWrite);
  if (handle.ok()) {
    files.SetFileTime(handle.value, time);
    files.Close(handle.value);
  }
  if (attr != dos::kArchiveOnly) files.SetAttributes(path, attr);
  chmod(machine.Host(relative).c_str(), attr.ReadOnly() ? (permissions & ~0200) : permissions);
}

void MakeSampleTree(const TempMachine& machine, const std::string& folder) {
  auto at = [&](const std::string& name) { return folder + "/" + name; };
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
  std::mt19937 random(7);
  std::string noise(70000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  using dos::DosAttr;
  PutFile(machine, at("A.TXT"), "hello\n", SampleTime(1));
  PutFile(machine, at("EMPTY.DAT"), "", SampleTime(2));
  PutFile(machine, at("SUB/B.DAT"), text, SampleTime(3));
  PutFile(machine, at("SUB/DEEP/NOISE.BIN"), noise, SampleTime(4));
  PutFile(machine, at("HIDDEN.TXT"), "hidden\n", SampleTime(5), DosAttr(DosAttr::kHidden));
  PutFile(machine, at("SYSTEM.SYS"), "system\n", SampleTime(6),
          DosAttr(DosAttr::kSystem | DosAttr::kArchive));
  PutFile(machine, at("READONLY.TXT"), "read only\n", SampleTime(7),
          DosAttr(DosAttr::kReadOnly | DosAttr::kArchive), 0444);
  PutFile(machine, at("NOARCH.TXT"), "archive bit clear\n", SampleTime(8), dos::kNormalFile);
  PutFile(machine, at("TOOL.EXE"), "MZ tool", SampleTime(9), dos::kArchiveOnly, 0750);
  PutFile(machine, at(".profile"), "dot file\n", SampleTime(10));
  PutFile(machine, at("HIDEDIR/IN.TXT"), "in a hidden directory\n", SampleTime(11));
  dos::Files().SetAttributes(dos::DosPath(DosFolder(at("HIDEDIR"))), DosAttr(DosAttr::kHidden));
  machine.MakeFolder(at("SUB/EMPTYDIR"));
  chmod(machine.Host(at("SUB/DEEP")).c_str(), 0750);
}

TreeState Snapshot(const TempMachine& machine, const std::string& folder) {
  TreeState tree;
  Walk(machine, folder, "", tree);
  return tree;
}

namespace {

bool SetImmutable(const std::string& folder, bool on) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(std::string hostFolder) : folder_(std::move(hostFolder)) {
  chmod(folder_.c_str(), 0555);
  immutable_ = geteuid() == 0 && SetImmutable(folder_, true);
  ok_ = geteuid() != 0 || immutable_;
}

ReadOnlyFolder::~ReadOnlyFolder() {
  if (immutable_) SetImmutable(folder_, false);
  chmod(folder_.c_str(), 0755);
}

RunOptions ArchiverOptions(const std::string& program, const std::string& tail,
                           const std::string& folder, const std::string& drives) {
  RunOptions options;
  options.program = program;
  options.arguments = SplitTail(tail);
  options.drives = drives;
  options.currentFolder = folder;
  options.timeoutSeconds = 60;
  // Dates are local time: the archiver must see the zone this test sees.
  if (const char* zone = std::getenv("TZ"))
    options.environment.push_back(std::string("TZ=") + zone);
  return options;
}

RunResult RunArchiver(const TempMachine& machine, const std::string& program,
                      const std::string& tail, const std::string& folder,
                      const std::string& drives) {
  return RunProgram(machine, ArchiverOptions(program, tail, folder, drives));
}

void ExpectUnixModesKept(const TreeState& out) {
  const struct {
    const char* path;
    uint16_t permissions;
    bool readOnly;
  } cases[] = {{"tools/run.sh", 0555, true},
               {"notes.txt", 0444, true},
               {"plain.txt", 0644, false},
               {"shared.txt", 0666, false},
               {"tools", 0555, false}};
  for (const auto& c : cases) {
    auto found = out.find(c.path);
    ASSERT_NE(found, out.end()) << c.path;
    EXPECT_EQ(found->second.permissions, c.permissions) << c.path;
    EXPECT_EQ((found->second.attr & dos::DosAttr::kReadOnly) != 0, c.readOnly) << c.path;
  }
}

void ExpectRan(const RunResult& run, int status) {
  EXPECT_FALSE(run.timedOut) << "the archiver hung\n" << run.output;
  EXPECT_EQ(run.exitStatus, status) << run.output << run.errors;
}

}  // namespace qeltest
