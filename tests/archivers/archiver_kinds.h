// The archivers as QEL drives them, one row per kind: the programs and the
// switch texts QEL passes, with one or two blanks between the pieces as QEL
// builds them. Every kind's row runs the same round-trip tests
// (round_trip_test.cpp); a new kind joins by adding its row in
// archiver_kinds.cpp.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace qeltest {

struct ArchiverKind {
  std::string kind;      // "ZIP"; also the archive's extension
  std::string packer;    // "PKZIP.EXE"
  std::string unpacker;  // "PKUNZIP.EXE"
  std::string unpack;    // "-d -n "
  // Packing: new archive or update, with sub-directories or without.
  std::string packNew, packUpdate, packNewFlat, packUpdateFlat;
  std::string temporarySwitch;        // "-b": the temporary directory follows it; "" for none
  std::string filesTree, filesFlat;   // " *.*"
  bool packingMoves = true;           // the packing commands delete what they packed
  bool unpackKeepsNewer = true;       // unpacking leaves files newer than the archive's alone
  bool permissions = true;            // the format carries the host's permission bits
  bool emptyDirectories = true;       // and empty directories
  bool links = false;                 // and symbolic links, as links
  int listedLow = 0, listedHigh = 0;  // ARCDIR's entry codes for the members' files
  std::size_t listedNameLimit = 0;    // ARCDIR keeps this much of a name, path and all; 0 all
};

const std::vector<ArchiverKind>& ArchiverKinds();
// Tests name a kind by its name.
void PrintTo(const ArchiverKind& kind, std::ostream* os);

enum class PackMode { kNew, kUpdate, kNewFlat, kUpdateFlat };

// The parameters as one text, exactly as QEL forms them: switch text, extra
// parameters, temporary-directory part, archive, file part.
std::string PackParameters(const ArchiverKind& kind, PackMode mode, const std::string& archive,
                           const std::string& temporaryDirectory, const std::string& extra = "");
std::string UnpackParameters(const ArchiverKind& kind, const std::string& archive,
                             const std::string& extra = "");

// A command tail split into arguments at blanks, as a DOS C runtime does.
std::vector<std::string> SplitTail(const std::string& tail);

}  // namespace qeltest
