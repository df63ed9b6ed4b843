#include "archive/arc_details.h"

#include <array>

#include "archive/arc_state.h"
#include "platform/dos_files.h"

namespace qel {

namespace {

// Where each format keeps what ArcEntry leaves out, from the header's first byte.
constexpr std::size_t kZipLocalMethod = 8, kZipLocalCrc = 14;
constexpr std::size_t kZipCentralMethod = 10, kZipCentralCrc = 16;
constexpr std::size_t kArjMethod = 9, kArjFileType = 10, kArjCrc = 24;
constexpr std::size_t kLzhMethodId = 2, kLzhLevel = 20, kLzhNameLength = 21, kLzhLevel2Crc = 21;
constexpr std::size_t kSqzMethod = 2, kSqzCrc = 16;
constexpr std::size_t kHypSignature = 1, kHypCrc = 16;
constexpr std::size_t kArcMethod = 1, kArcCrc = 23;
constexpr std::size_t kZooMethod = 5, kZooCrc = 18;
constexpr std::size_t kLbrCrc = 16;

std::string ZipMethod(uint16_t method) {
  switch (method) {
    case 0:
      return "Stored";
    case 1:
      return "Shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
      return "Reduced" + std::to_string(method - 1);
    case 6:
      return "Imploded";
    case 8:
      return "Deflated";
    case 9:
      return "Deflat64";
    case 12:
      return "BZip2";
    case 14:
      return "LZMA";
    default:
      return "Method" + std::to_string(method);
  }
}

std::string ArcMethod(uint8_t method) {
  if (method <= 2) return "Stored";
  if (method == 3) return "Packed";
  if (method == 4) return "Squeezed";
  if (method <= 8) return "Crunched";
  if (method == 9) return "Squashed";
  if (method == 10) return "Crushed";
  if (method == 11) return "Distill";
  return "";
}

std::string NumberedMethod(uint8_t method) {
  return method == 0 ? "Stored" : "Method" + std::to_string(method);
}

}  // namespace

std::string_view ArcFormatName(uint8_t format) {
  switch (format) {
    case kFormatArcPak:
      return "ARC/PAK";
    case kFormatZip:
      return "ZIP";
    case kFormatZoo:
      return "ZOO";
    case kFormatLzh:
      return "LZH";
    case kFormatDwc:
      return "DWC";
    case kFormatMd:
      return "MD";
    case kFormatLbr:
      return "LBR";
    case kFormatArj:
      return "ARJ";
    case kFormatHyp:
      return "HYP";
    case kFormatGif:
      return "GIF";
    case kFormatGifLite:
      return "GIFLITE";
    case kFormatJpg:
      return "JPG";
    case kFormatSqz:
      return "SQZ";
    default:
      return "";
  }
}

bool ArcDetailReader::Open(std::string_view path, uint8_t format) {
  format_ = format;
  zipEndSeen_ = false;
  auto handle = dos::Files().Open(dos::PathText(path), dos::kOpenRead | dos::kDenyNone);
  if (!handle.ok()) return false;
  if (file_.Attach(handle.value)) return true;
  dos::Files().Close(handle.value);
  return false;
}

bool ArcDetailReader::ReadAt(int64_t position, std::span<uint8_t> out) {
  return file_.IsOpen() && file_.Seek(position) && file_.ReadExact(out);
}

ArcEntryDetails ArcDetailReader::Of(const ArcEntry& entry) {
  ArcEntryDetails details;
  std::array<uint8_t, 34> h{};
  auto at = [&](std::size_t bytes) { return ReadAt(entry.HeaderPos, std::span(h).first(bytes)); };
  switch (format_) {
    case kFormatZip:
      if (!at(4)) break;
      if (h[2] == 3 && h[3] == 4 && at(18)) {
        details = {true, Le32u(h, kZipLocalCrc), 32, ZipMethod(Le16(h, kZipLocalMethod))};
      } else if (h[2] == 1 && h[3] == 2 && at(20)) {
        details.method = ZipMethod(Le16(h, kZipCentralMethod));
        details.crc = Le32u(h, kZipCentralCrc);
      } else if (h[2] == 5 && h[3] == 6) {
        zipEndSeen_ = true;
      }
      break;
    case kFormatArj:
      if (entry.EntryCode >= 168 || !at(28)) break;
      details = {true, Le32u(h, kArjCrc), 32, NumberedMethod(h[kArjMethod])};
      if (h[kArjFileType] == 3) details.method = "Dir";
      break;
    case kFormatLzh:
      if (!at(24)) break;
      details.member = true;
      details.method = std::string(TextOf(std::span(h).subspan(kLzhMethodId, 5)));
      if (h[kLzhLevel] == 2) {
        details.crc = Le16(h, kLzhLevel2Crc);
      } else {
        std::array<uint8_t, 2> crc{};
        if (ReadAt(entry.HeaderPos + 22 + h[kLzhNameLength], crc)) details.crc = Le16(crc, 0);
      }
      details.crcBits = 16;
      break;
    case kFormatSqz:
      if (entry.EntryCode == 134) details.member = true;
      if (entry.EntryCode < 120 || entry.EntryCode > 128 || !at(20)) break;
      details = {true, Le32u(h, kSqzCrc), 32, NumberedMethod(h[kSqzMethod])};
      break;
    case kFormatHyp:
      if (!at(20)) break;
      details = {true, Le32u(h, kHypCrc), 32, h[kHypSignature] == 'S' ? "Stored" : "Packed"};
      break;
    case kFormatArcPak:
      if ((entry.EntryCode >= 45 && entry.EntryCode <= 49) || !at(25)) break;
      details = {true, Le16(h, kArcCrc), 16, ArcMethod(h[kArcMethod])};
      break;
    case kFormatZoo:
      if (entry.EntryCode >= 110 || !at(20)) break;  // deleted entries are no members
      details = {true, Le16(h, kZooCrc), 16, ""};
      details.method = h[kZooMethod] == 0 ? "Stored" : h[kZooMethod] == 1 ? "LZW" : "-lh5-";
      break;
    case kFormatLbr:
      if (entry.EntryCode != 181 || !at(18)) break;
      details = {true, Le16(h, kLbrCrc), 16, "Stored"};
      break;
    case kFormatDwc:
    case kFormatMd:
      details.member = true;
      break;
    default:
      break;
  }
  return details;
}

bool ArcDetailReader::EndsWhole(int64_t end) {
  if (!file_.IsOpen()) return true;
  int64_t size = file_.Size();
  if (end > size) return false;
  std::array<uint8_t, 4> next{};
  switch (format_) {
    case kFormatZip:  // the end record, unless the walk was told to stop before it
      return zipEndSeen_ || !ArcZipCentral;
    case kFormatArj:  // the end header: its id and a basic header size of 0
      return ReadAt(end, next) && next[0] == 0x60 && next[1] == 0xEA && next[2] == 0 &&
             next[3] == 0;
    case kFormatLzh:  // a zero byte after the last member, or the end of the file
    case kFormatSqz:  // a block of type 0
      return end == size || (ReadAt(end, std::span(next).first(1)) && next[0] == 0);
    case kFormatHyp:  // no end mark: the file ends with the last member
      return end == size;
    default:
      return true;
  }
}

}  // namespace qel
