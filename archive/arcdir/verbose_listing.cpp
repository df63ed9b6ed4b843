#include "archive/arcdir/verbose_listing.h"

#include <cstdint>
#include <cstdio>

#include "archive/arc_details.h"
#include "archive/arc_reader.h"

namespace arcdir {

namespace {

constexpr const char* kRule =
    "----------  ----------  -----  --------  ----------  -----  --------  ----\n";

// The share of the length that packing saved, as PKZIP's "ratio" reads.
std::string Ratio(int64_t length, int64_t packed) {
  int64_t percent = length > 0 ? (100 * (length - packed) + length / 2) / length : 0;
  return std::to_string(percent) + "%";
}

std::string DateText(dos::DosDateTime when) {
  if (when.packed() == 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1980u + (when.date() >> 9),
                (when.date() >> 5) & 15u, when.date() & 31u);
  return text;
}

std::string TimeText(dos::DosDateTime when) {
  if (when.packed() == 0) return "";
  char text[8];
  std::snprintf(text, sizeof text, "%02u:%02u", when.time() >> 11, (when.time() >> 5) & 63u);
  return text;
}

std::string CrcText(const qel::ArcEntryDetails& details) {
  if (!details.crc) return "";
  char text[12];
  std::snprintf(text, sizeof text, details.crcBits == 16 ? "%04X" : "%08X", *details.crc);
  return text;
}

// The stored path and name as one, with a "\" between them where the path
// has no separator of its own at its end.
std::string FullName(const qel::ArcEntry& entry) {
  std::string path(entry.Path.view());
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':')
    path += '\\';
  return Escaped(path + std::string(entry.Name.view()));
}

void PrintMember(const qel::ArcEntry& entry, const qel::ArcEntryDetails& details) {
  std::printf("%10d  %10d  %5s  %-8.8s  %-10s  %-5s  %-8s  %s\n", entry.OrigSize, entry.PackedSize,
              Ratio(entry.OrigSize, entry.PackedSize).c_str(), Escaped(details.method).c_str(),
              DateText(entry.DateTime).c_str(), TimeText(entry.DateTime).c_str(),
              CrcText(details).c_str(), FullName(entry).c_str());
}

}  // namespace

std::string Escaped(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7E) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

void ListVerbose(std::string_view path) {
  uint8_t format = qel::ArcFormat();
  qel::ArcDetailReader details;
  details.Open(path, format);
  std::printf("Archive:  %s\nKind:     %s\n\n", Escaped(path).c_str(),
              std::string(qel::ArcFormatName(format)).c_str());
  std::printf("    Length      Packed  Ratio  Method    Date        Time   CRC       Name\n%s",
              kRule);
  int64_t members = 0, lengths = 0, packed = 0, end = 0;
  qel::ArcEntry entry;
  while (qel::ArcNextEntry(entry)) {
    end = int64_t{entry.HeaderPos} + entry.EntryLength;
    qel::ArcEntryDetails member = details.Of(entry);
    if (!member.member) continue;
    PrintMember(entry, member);
    ++members;
    lengths += entry.OrigSize;
    packed += entry.PackedSize;
  }
  qel::ArcClose();
  std::printf("%s%10lld  %10lld  %5s  %-8s  %-10s  %-5s  %-8s  %lld %s\n", kRule,
              static_cast<long long>(lengths), static_cast<long long>(packed),
              Ratio(lengths, packed).c_str(), "", "", "", "", static_cast<long long>(members),
              members == 1 ? "member" : "members");
  if (!details.EndsWhole(end))
    std::printf("The archive is cut short: the listing stops before the archive's end.\n");
}

}  // namespace arcdir
