#include "archive/arc_details.h"

#include <array>

#include "archive/arc_state.h"
#include "archive/layout/arc_layout.h"
#include "archive/layout/arj_layout.h"
#include "archive/layout/hyp_layout.h"
#include "archive/layout/lbr_layout.h"
#include "archive/layout/lzh_layout.h"
#include "archive/layout/sqz_layout.h"
#include "archive/layout/zip_layout.h"
#include "archive/layout/zoo_layout.h"
#include "platform/dos_files.h"

namespace qel {

namespace {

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

// What ArcEntry leaves out, from each format's header at the entry's place:
// the header is read as far as its CRC.
ArcEntryDetails ArcDetailReader::Of(const ArcEntry& entry) {
  ArcEntryDetails details;
  std::array<uint8_t, 34> h{};
  auto at = [&](std::size_t bytes) { return ReadAt(entry.HeaderPos, std::span(h).first(bytes)); };
  switch (format_) {
    case kFormatZip: {
      using namespace layout::zip;
      if (!at(kSignatureSize)) break;
      uint32_t signature = kSignature.Get(h);
      if (signature == kLocalSignature && at(kLocal.crc.End())) {
        details = {true, kLocal.crc.Get(h), 32, ZipMethod(kLocal.method.Get(h))};
      } else if (signature == kCentralSignature && at(kCentral.crc.End())) {
        details.method = ZipMethod(kCentral.method.Get(h));
        details.crc = kCentral.crc.Get(h);
      } else if (signature == kEndSignature) {
        zipEndSeen_ = true;
      }
      break;
    }
    case kFormatArj: {
      using namespace layout::arj;
      if (entry.EntryCode >= kArjVolumeLabelCode || !at(kFirstHeaderAt + kCrc.End())) break;
      auto first = std::span<const uint8_t>(h).subspan(kFirstHeaderAt);
      details = {true, kCrc.Get(first), 32, NumberedMethod(kMethod.Get(first))};
      if (kFileType.Get(first) == kTypeDirectory) details.method = "Dir";
      break;
    }
    case kFormatLzh: {
      using namespace layout::lzh;
      if (!at(kLevel2Size)) break;
      details.member = true;
      details.method = std::string(TextOf(std::span(h).subspan(kMethodId, kMethodIdLength)));
      if (kLevel.Get(h) == 2) {
        details.crc = kDataCrc.Get(h);
      } else {
        std::array<uint8_t, kNameCrcSize> crc{};
        if (ReadAt(entry.HeaderPos + static_cast<int64_t>(kName + kNameLength.Get(h)), crc))
          details.crc = Le16{0}.Get(crc);
      }
      details.crcBits = 16;
      break;
    }
    case kFormatSqz: {
      using namespace layout::sqz;
      if (entry.EntryCode == kSqzDirectoryCode) details.member = true;
      if (entry.EntryCode < kSqzFileCode || entry.EntryCode >= kSqzBlock1Code ||
          !at(kFileCrc.End()))
        break;
      details = {true, kFileCrc.Get(h), 32, NumberedMethod(kFileMethod.Get(h))};
      break;
    }
    case kFormatHyp: {
      using namespace layout::hyp;
      if (!at(kCrc.End())) break;
      bool stored = TextOf(std::span(h).subspan(kSignature, kSignatureSize)) == kStoredSignature;
      details = {true, kCrc.Get(h), 32, stored ? "Stored" : "Packed"};
      break;
    }
    case kFormatArcPak: {
      using namespace layout::arc;
      bool record =
          entry.EntryCode >= kPakArchiveCommentCode && entry.EntryCode <= kPakErrorCorrectionCode;
      if (record || !at(kCrc.End())) break;
      details = {true, kCrc.Get(h), 16, ArcMethod(kMethod.Get(h))};
      break;
    }
    case kFormatZoo: {
      using namespace layout::zoo;
      // Deleted entries are no members.
      if (entry.EntryCode >= kZooDeletedCode || !at(kCrc.End())) break;
      uint8_t method = kMethod.Get(h);
      details = {true, kCrc.Get(h), 16, method == 0 ? "Stored" : method == 1 ? "LZW" : "-lh5-"};
      break;
    }
    case kFormatLbr: {
      using namespace layout::lbr;
      if (entry.EntryCode != kLbrMemberCode || !at(kCrc.End())) break;
      details = {true, kCrc.Get(h), 16, "Stored"};
      break;
    }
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
      return ReadAt(end, next) && layout::arj::kId.Get(next) == layout::arj::kHeaderId &&
             layout::arj::kBasicSize.Get(next) == 0;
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
