// A machine with a product for whole runs of the built QEL: the product
// EDITOR in C:\PROD, its archive in C:\ARC, backups in C:\BAK; a QEL.INI
// written from a few settings; the built archivers, or stand-ins for them
// that fail on purpose; and what the product's files are, wherever they are.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "launcher/archiver_commands.h"
#include "launcher/product_config.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_machine.h"

namespace qeltest {

struct ProductSettings {
  std::string kind = "ZIP";
  bool createNew = true;
  bool backup = true;
  bool useSubdirectories = true;
  bool addToPath = true;
  bool waitAfterExecute = false;
  bool restoreScreen = false;  // off, so that the dump shows the status screen
  // On, for a test of what packing does when the main program changes nothing.
  bool repackUnchanged = false;
  std::string mainProgram = "C:\\PROD\\MAIN.EXE";
  std::string startingDirectory = "C:\\PROD";
  std::vector<std::string> more;  // further [Common] lines, such as PKZIPPath=...
  // Where things are, folders on C: (the machine's root).
  std::string productDirectory = "C:\\PROD";
  std::string archiveDirectory = "C:\\ARC";
  std::string backupDirectory = "C:\\BAK";  // when `backup`
  std::string temporaryDirectory = "C:\\TEMP";
  std::string swapDirectory = "C:\\TEMP";
};

// A file's contents and modification time.
struct FileState {
  std::string content;
  int64_t time = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
  friend void PrintTo(const FileState& state, std::ostream* out) {
    *out << state.content.size() << " bytes, time " << state.time;
  }
};
using Files = std::map<std::string, FileState>;  // relative path, "/" between the parts

class ProductMachine {
 public:
  ProductMachine();
  ~ProductMachine();
  ProductMachine(const ProductMachine&) = delete;
  ProductMachine& operator=(const ProductMachine&) = delete;

  TempMachine& machine() { return machine_; }
  // Writes QEL.INI and makes the settings' folders; the helpers below go by
  // the folders of the last settings written.
  void WriteIni(const ProductSettings& settings);
  // The product's files, placed in the product directory with fixed dates.
  void PlaceProduct(const Files& files);
  // A main program (a script named as the settings name it) that writes what
  // it saw to SEEN.TXT at the root, then runs `then` (shell lines).
  void WriteMainProgram(const std::string& relative, const std::string& then = "");
  // A stand-in archiver at C:\BIN\name (or in another folder below the
  // root): shell lines run with REAL set to the host path of the built
  // program of that name.
  void WriteArchiver(const std::string& name, const std::string& script,
                     const std::string& folder = "BIN");
  // The settings with PKZIP.EXE or PKUNZIP.EXE a stand-in at C:\BIN.
  ProductSettings WithZipStandIn(ProductSettings settings, const std::string& name,
                                 const std::string& script);

  // With PATH=/usr/bin:/bin, HOME and TMPDIR (below) unless the options
  // give them.
  RunResult RunQel(const std::vector<std::string>& arguments, RunOptions options = {});
  // The runs' HOME and TMPDIR: host folders beside the machine that no drive
  // maps (what is written there is written outside the drives).
  std::string HomeFolder() const { return outside_ + "/home"; }
  std::string TempFolder() const { return outside_ + "/tmp"; }
  // The process id of the DOSBox a run of this machine's runs (its command
  // line names TempFolder()), or 0.
  pid_t RunningDosBox() const;

  // What the files in a folder below the root are (links are none).
  Files FilesIn(const std::string& folder) const;
  // Runs one of our own archivers, as a configuration of ArchiverConfig names
  // it, in a folder below the root.
  RunResult RunArchiver(const qel::ArchiverCommand& command, const std::string& folder);
  // What the archive (or a backup of it) holds, unpacked by our own archiver
  // of the kind into a fresh folder; empty when it cannot be unpacked.
  Files Unpacked(const std::string& archive, const std::string& kind);
  // Every file of `product` is, with its contents, in the archive, the
  // backup or the product directory.
  void ExpectNothingLost(const Files& product, const std::string& kind, const std::string& what);
  // The folders below the root (host form) of the product directory, the
  // archive and the backup.
  std::string ProductFolder() const { return HostFolder(settings_.productDirectory); }
  std::string ArchiveFile(const std::string& kind) const {
    return HostFolder(settings_.archiveDirectory) + "/EDITOR." + kind;
  }
  std::string BackupFile() const { return HostFolder(settings_.backupDirectory) + "/EDITOR.BAK"; }
  // "C:\A B\C" below the root: "A B/C".
  static std::string HostFolder(const std::string& dosDirectory);

  // The standard product: files in sub-directories, a hidden one among them.
  static Files StandardProduct();
  // Writes the settings, places the standard product with a main program
  // (PROD/MAIN.EXE, ending with 0) and packs it with a first run; what its
  // files were.
  Files PackStandardProduct(const ProductSettings& settings = {});

 private:
  TempMachine machine_;
  std::string outside_;
  ProductSettings settings_;
  int unpacks_ = 0;
};

// A configuration that names our own archivers of every kind by their
// program names, for the archive `name` of the kind in `archiveDirectory`
// ("C:\\ARC\\") and the temporary directory C:\\TEMP.
qel::ProductConfig ArchiverConfig(const std::string& kind, const std::string& name,
                                  const std::string& archiveDirectory);

// Everything about each entry below a host folder that a run could change,
// links not followed: kind, permission bits, DOS attributes, a file's time
// and count of names, and its contents or a link's target. Keyed by the
// path below the folder.
std::map<std::string, std::string> Fingerprints(const std::string& hostFolder);

// A folder of files outside every product, one read-only and one hidden
// among them, at `folder` below the machine's root: no run may change it.
void PlaceCanary(TempMachine& machine, const std::string& folder = "CANARY");

// The status word at column 42 of a step line (1-10), with its attribute.
std::string StatusWord(const ScreenDump& screen, int line);

}  // namespace qeltest
