// Files on a test machine as an archiver sees them, and archivers run on
// it as QEL runs them.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "platform/dos_attr.h"
#include "platform/dos_time.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_machine.h"

namespace qeltest {

// Everything a round trip keeps of a file or directory (the dates of
// directories are not among it: DOS sets no directory dates).
struct FileState {
  bool directory = false;
  uint32_t size = 0;
  std::string content;
  uint32_t time = 0;  // DOS packed date and time
  uint8_t attr = 0;
  uint16_t permissions = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};
void PrintTo(const FileState& state, std::ostream* os);

// By path below the folder, "/" separators, the host's case.
using TreeState = std::map<std::string, FileState>;

// 1994-06-15 13:45:30, a second later for each step of `offset`.
dos::DosDateTime SampleTime(int offset = 0);

// Writes a file with its DOS date, attributes and permission bits. A
// read-only file's bits lack the owner's write permission.
void PutFile(const TempMachine& machine, const std::string& relative, const std::string& content,
             dos::DosDateTime time, dos::DosAttr attr = dos::kArchiveOnly,
             uint16_t permissions = 0644);

// A tree with what a round trip must keep: nested and empty directories,
// an empty file, one that does not compress, hidden, system and read-only
// files, one without the archive attribute, a program with its permission
// bits, a hidden directory and a name beginning with ".".
void MakeSampleTree(const TempMachine& machine, const std::string& folder);

// The tree below a folder, read through the DOS services.
TreeState Snapshot(const TempMachine& machine, const std::string& folder);

// A host folder nobody may create, rename or delete in, root included (the
// immutable flag where the file system has it), until this goes.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string hostFolder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string folder_;
  bool immutable_ = false;
  bool ok_ = false;
};

// How RunArchiver runs an archiver, for a run that needs more (a signal
// that stops it on the way).
RunOptions ArchiverOptions(const std::string& program, const std::string& tail,
                           const std::string& folder, const std::string& drives = "C=%ROOT%");

// Runs an archiver in a folder of the machine with a DOS command tail; one
// that runs longer than a minute is killed (`timedOut`): none may hang.
RunResult RunArchiver(const TempMachine& machine, const std::string& program,
                      const std::string& tail, const std::string& folder,
                      const std::string& drives = "C=%ROOT%");

// Expects the tree a Unix archive of "tools/run.sh" (555), "notes.txt"
// (444), "plain.txt" (644), "shared.txt" (666) and "tools" (555) was
// unpacked into to have those permission bits, and the files whose owner
// may not write them to be read-only.
void ExpectUnixModesKept(const TreeState& out);

// Expects the run to have ended by itself with the status.
void ExpectRan(const RunResult& run, int status = 0);

}  // namespace qeltest
