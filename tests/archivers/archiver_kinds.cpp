#include "tests/archivers/archiver_kinds.h"

namespace qeltest {

const std::vector<ArchiverKind>& ArchiverKinds() {
  static const std::vector<ArchiverKind> kinds = {
      {.kind = "ZIP",
       .packer = "PKZIP.EXE",
       .unpacker = "PKUNZIP.EXE",
       .unpack = "-d -n ",
       .packNew = "-m -p -r -wHSR ",
       .packUpdate = "-mu -p -r -wHSR ",
       .packNewFlat = "-m -p -wHSR ",
       .packUpdateFlat = "-mu -p -wHSR ",
       .temporarySwitch = "-b",
       .filesTree = " *.*",
       .filesFlat = " *.*",
       .links = true,
       .listedLow = 50,
       .listedHigh = 58},
      {.kind = "ARJ",
       .packer = "ARJ.EXE",
       .unpacker = "ARJ.EXE",
       .unpack = "x -+ -y -a ",
       .packNew = "m -+ -a -y -r ",
       .packUpdate = "u -d -+ -a -y -r ",
       .packNewFlat = "m -+ -a -y ",
       .packUpdateFlat = "u -d -+ -a -y ",
       .temporarySwitch = "-w",
       .filesTree = " *.*",
       .filesFlat = " *.*",
       .unpackKeepsNewer = false,  // "x -y" replaces every file
       .listedLow = 160,
       .listedHigh = 166},
      {.kind = "LZH",
       .packer = "LHA.EXE",
       .unpacker = "LHA.EXE",
       .unpack = "x /m+ ",
       .packNew = "m /r+ /x+ /a+ /m+ ",
       .packUpdate = "u /r+ /x+ /a+ /m+ ",
       .packNewFlat = "m /a+ /m+ ",
       .packUpdateFlat = "u /a+ /m+ ",
       .temporarySwitch = "/w",
       .filesTree = " *.*",
       .filesFlat = " *.*",
       .packingMoves = false,  // "m" moves, "u" does not
       .links = true,
       .listedLow = 200,
       .listedHigh = 207},
      {.kind = "SQZ",
       .packer = "SQZ.EXE",
       .unpacker = "SQZ.EXE",
       .unpack = "x -o0 ",
       .packNew = "a ",
       .packUpdate = "u ",
       .packNewFlat = "a ",
       .packUpdateFlat = "u ",
       .filesTree = " /s /p0 *.*",
       .filesFlat = " /p0 *.*",
       .packingMoves = false,
       .permissions = false,
       .listedLow = 120,
       .listedHigh = 124},
      {.kind = "HYP",
       .packer = "HYPER.EXE",
       .unpacker = "HYPER.EXE",
       .unpack = "-x -r -p ",
       .packNew = "-m -r -p ",
       .packUpdate = "-u -r -p ",
       .packNewFlat = "-m ",
       .packUpdateFlat = "-u ",
       .filesTree = " *.*",
       .filesFlat = " *.*",
       .packingMoves = false,  // -m moves, -u does not
       .permissions = false,
       .listedLow = 190,
       .listedHigh = 191,
       .listedNameLimit = 12},
  };
  return kinds;
}

void PrintTo(const ArchiverKind& kind, std::ostream* os) { *os << kind.kind; }

std::string PackParameters(const ArchiverKind& kind, PackMode mode, const std::string& archive,
                           const std::string& temporaryDirectory, const std::string& extra) {
  std::string switches = mode == PackMode::kNew       ? kind.packNew
                         : mode == PackMode::kUpdate  ? kind.packUpdate
                         : mode == PackMode::kNewFlat ? kind.packNewFlat
                                                      : kind.packUpdateFlat;
  bool tree = mode == PackMode::kNew || mode == PackMode::kUpdate;
  std::string temporary =
      kind.temporarySwitch.empty() ? " " : " " + kind.temporarySwitch + temporaryDirectory + " ";
  std::string trimmedExtra = extra.empty() ? "" : extra + " ";
  return switches + trimmedExtra + temporary + archive + (tree ? kind.filesTree : kind.filesFlat);
}

std::string UnpackParameters(const ArchiverKind& kind, const std::string& archive,
                             const std::string& extra) {
  return kind.unpack + (extra.empty() ? "" : extra + " ") + archive;
}

std::vector<std::string> SplitTail(const std::string& tail) {
  std::vector<std::string> arguments;
  std::string word;
  for (char c : tail) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) arguments.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) arguments.push_back(word);
  return arguments;
}

}  // namespace qeltest
