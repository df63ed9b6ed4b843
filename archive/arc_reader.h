// The archive directory reader: recognises an archive's format and lists its
// directory one entry at a time, without unpacking anything. One archive is
// open at a time; the options are set before ArcOpen.
#pragma once

#include <cstdint>
#include <string_view>

#include "archive/arc_codes.h"
#include "platform/dos_string.h"
#include "platform/dos_time.h"

namespace qel {

// One directory entry. EntryCode tells its kind, per format (arc_codes.h).
struct ArcEntry {
  uint8_t EntryCode = 0;
  dos::DosString<12> Name;
  dos::DosString<80> Path;
  dos::Text255 ExtraField;
  dos::Text255 Comment;
  int32_t OrigSize = 0;
  int32_t PackedSize = 0;
  dos::DosDateTime DateTime;
  uint8_t Attr = 0;
  int32_t HeaderPos = 0;
  int32_t EntryLength = 0;
  uint8_t FileType = 0;
};

extern bool ArcScanSfx;     // admit EXE and COM and scan 7 blocks instead of 1
extern bool ArcAnyExt;      // admit any extension to the signature scan
extern bool ArcNoLbr;       // refuse LBR files
extern bool ArcZipCentral;  // list ZIP central-directory records too

// Keeps the four options as they are and puts them back when it goes: a
// caller that sets them for a while declares one first, so that no other
// user of the reader finds them changed.
class ArcOptionsGuard {
 public:
  ArcOptionsGuard()
      : scanSfx_(ArcScanSfx), anyExt_(ArcAnyExt), noLbr_(ArcNoLbr), zipCentral_(ArcZipCentral) {}
  ~ArcOptionsGuard() {
    ArcScanSfx = scanSfx_;
    ArcAnyExt = anyExt_;
    ArcNoLbr = noLbr_;
    ArcZipCentral = zipCentral_;
  }
  ArcOptionsGuard(const ArcOptionsGuard&) = delete;
  ArcOptionsGuard& operator=(const ArcOptionsGuard&) = delete;

 private:
  bool scanSfx_, anyExt_, noLbr_, zipCentral_;
};

// The detected format; kNoFormat when none is open.
ArcFormatNumber ArcFormat();

// Once at start-up: resets the reader and reads the time zone from TZ.
void ArcReaderInit();
// Opens a DOS path and detects its format; false leaves nothing open.
bool ArcOpen(std::string_view path);
// The next entry; false ends the walk (end, damage or a read error alike).
bool ArcNextEntry(ArcEntry& entry);
void ArcClose();

}  // namespace qel
