// The archive directory reader: recognises an archive's format and lists its
// directory one entry at a time, without unpacking anything. One archive is
// open at a time; the options are set before ArcOpen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_string.h"
#include "platform/dos_time.h"

namespace qel {

// One directory entry. EntryCode tells its kind, per format (50 + method a
// ZIP local header, 160 + method an ARJ file header, and so on).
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

// The detected format: 0 none, 1 ARC/PAK, 2 ZIP, 3 ZOO, 4 LZH, 5 DWC, 6 MD,
// 7 LBR, 8 ARJ, 9 HYP, 10 GIF, 11 GIFLITE, 12 JPG, 15 SQZ.
uint8_t ArcFormat();

// Once at start-up: resets the reader and reads the time zone from TZ.
void ArcReaderInit();
// Opens a DOS path and detects its format; false leaves nothing open.
bool ArcOpen(std::string_view path);
// The next entry; false ends the walk (end, damage or a read error alike).
bool ArcNextEntry(ArcEntry& entry);
void ArcClose();

}  // namespace qel
