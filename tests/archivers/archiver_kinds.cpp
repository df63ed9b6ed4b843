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
       .listedLow = 50,
       .listedHigh = 58},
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
