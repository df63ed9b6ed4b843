// Opening an archive: the choice by extension, the signature scan, and the
// dispatch of the walk to the format's reader.
#include "archive/arc_reader.h"

#include <array>
#include <string>

#include "archive/arc_state.h"
#include "archive/arc_time.h"
#include "archive/detect.h"
#include "platform/dos_files.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace qel {

bool ArcScanSfx = false;
bool ArcAnyExt = false;
bool ArcNoLbr = false;
bool ArcZipCentral = true;

namespace {

constexpr std::size_t kPathUsed = 79;
constexpr std::size_t kExtensionMax = 3;

constexpr std::array<std::string_view, 13> kScannedExtensions = {
    "ARC", "PAK", "PKA", "ZIP", "LZH", "LZS", "ZOO", "EXE", "COM", "MD", "ARJ", "HYP", "SQZ"};

bool OpenFile(std::string_view path, uint8_t mode) {
  auto handle = dos::Files().Open(dos::DosPath(path), mode);
  if (!handle.ok()) return false;
  if (Arc().file.Attach(handle.value)) return true;
  dos::Files().Close(handle.value);
  return false;
}

bool Fail() {
  Arc().file.Close();
  Arc().format = kNoFormat;
  return false;
}

bool Opened(ArcFormatNumber format, int32_t firstHeader = 0) {
  Arc().format = format;
  Arc().NextHeaderPos = firstHeader;
  Arc().file.Seek(0);
  return true;
}

bool AdmittedToScan(const std::string& extension) {
  bool listed = false;
  for (std::string_view known : kScannedExtensions) listed = listed || extension == known;
  bool program = extension == "EXE" || extension == "COM";
  return (ArcAnyExt || listed) && (ArcScanSfx || !program);
}

}  // namespace

ArcFormatNumber ArcFormat() { return Arc().format; }

void ArcReaderInit() {
  ArcState& arc = Arc();
  arc.file.Close();
  arc.format = kNoFormat;
  arc.NextHeaderPos = 0;
  CurrentTimeZone() = ParseTimeZone(dos::GetEnv("TZ"));
}

bool ArcOpen(std::string_view path) {
  ArcState& arc = Arc();
  arc.file.Close();  // a caller that forgot ArcClose must not leak the file
  arc.format = kNoFormat;
  arc.NextHeaderPos = 0;
  arc.dwcIndex = 0;
  arc.dwcCount = 0;
  arc.lbrSlots = 0;
  std::string upper = dos::DosUpper(path.substr(0, kPathUsed));
  std::string extension(dos::ExtensionOf(upper).substr(0, kExtensionMax));

  if (extension == "GIF") {
    if (!OpenFile(upper, dos::kDenyNone)) return false;
    ArcFormatNumber format = DetectGif(arc.file);
    return format != kNoFormat ? Opened(format) : Fail();
  }
  if (extension == "JPG") return OpenFile(upper, dos::kOpenRead) && Opened(kFormatJpg);
  if (extension == "DWC" || extension == "LBR") {
    if (!OpenFile(upper, dos::kOpenRead)) return false;
    if (extension == "LBR" && ArcNoLbr) return Fail();
    return Opened(extension == "DWC" ? kFormatDwc : kFormatLbr);
  }
  if (!AdmittedToScan(extension)) return false;
  if (!OpenFile(upper, dos::kOpenRead)) return false;
  Detected found = ScanSignatures(arc.file, ArcScanSfx);
  return found.format != kNoFormat ? Opened(found.format, found.firstHeader) : Fail();
}

bool ArcNextEntry(ArcEntry& entry) {
  ArcState& arc = Arc();
  if (!arc.file.IsOpen()) return false;
  switch (arc.format) {
    case kFormatArcPak:
      return ReadArcPakEntry(arc, entry);
    case kFormatZip:
      return ReadZipEntry(arc, entry);
    case kFormatZoo:
      return ReadZooEntry(arc, entry);
    case kFormatLzh:
      return ReadLzhEntry(arc, entry);
    case kFormatDwc:
      return ReadDwcEntry(arc, entry);
    case kFormatMd:
      return ReadMdEntry(arc, entry);
    case kFormatLbr:
      return ReadLbrEntry(arc, entry);
    case kFormatArj:
      return ReadArjEntry(arc, entry);
    case kFormatHyp:
      return ReadHypEntry(arc, entry);
    case kFormatSqz:
      return ReadSqzEntry(arc, entry);
    default:
      return false;
  }
}

void ArcClose() {
  ArcState& arc = Arc();
  arc.file.Close();
  arc.format = kNoFormat;
  arc.NextHeaderPos = 0;
}

}  // namespace qel
