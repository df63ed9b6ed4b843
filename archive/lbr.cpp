// LBR: a table of 32-byte slots at the start of the file; the first slot
// describes the table itself, the others its members.
#include <array>
#include <string>

#include "archive/arc_state.h"

namespace qel {

namespace {

constexpr int32_t kSlotSize = 32;
constexpr int32_t kSlotsPerSector = 4;
constexpr int32_t kSectorSize = 128;
constexpr std::size_t kStatus = 0;
constexpr std::size_t kName = 1;
constexpr std::size_t kNameField = 8;
constexpr std::size_t kExtension = 9;
constexpr std::size_t kExtensionField = 3;
constexpr std::size_t kIndex = 12;
constexpr std::size_t kLength = 14;
constexpr std::size_t kCreationDate = 18;
constexpr std::size_t kChangeDate = 20;
constexpr std::size_t kCreationTime = 22;
constexpr std::size_t kChangeTime = 24;
constexpr std::size_t kPadCount = 26;

constexpr uint8_t kTableCode = 180;
constexpr uint8_t kMemberCode = 181;
constexpr int kFirstYear = 1978;
constexpr int kLastDosYear = 2107;

bool IsLeap(int year) { return year % 4 == 0; }

}  // namespace

// Days counted from 1978-01-01 = 1 as a DOS date; 0 for what DOS cannot hold.
uint16_t LbrDate(uint16_t days) {
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int d = days, year = kFirstYear, month = 1;
  while (d > (IsLeap(year) ? 366 : 365)) d -= IsLeap(year++) ? 366 : 365;
  for (;;) {
    int length = month == 2 && IsLeap(year) ? 29 : kMonthDays[month - 1];
    if (d <= length || month == 12) break;
    d -= length;
    ++month;
  }
  if (year < 1980 || year > kLastDosYear) return 0;
  return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + d);
}

namespace {

std::string SlotName(std::span<const uint8_t> s) {
  std::string_view name = TextOf(s.subspan(kName, kNameField));
  std::size_t first = 0, last = name.size();
  while (first < last && static_cast<uint8_t>(name[first]) <= 32) ++first;
  while (last > first && static_cast<uint8_t>(name[last - 1]) <= 32) --last;
  std::string result(name.substr(first, last - first));
  std::string_view extension = TextOf(s.subspan(kExtension, kExtensionField));
  if (extension != "   ") result += "." + std::string(extension);
  return result;
}

dos::DosDateTime SlotTime(std::span<const uint8_t> s) {
  uint16_t time = Le16(s, kChangeTime) ? Le16(s, kChangeTime) : Le16(s, kCreationTime);
  uint16_t days = Le16(s, kChangeDate) ? Le16(s, kChangeDate) : Le16(s, kCreationDate);
  return dos::DosDateTime::FromParts(LbrDate(days), time);
}

}  // namespace

bool ReadLbrEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  std::array<uint8_t, kSlotSize> s;
  for (;;) {
    if (arc.nextHeaderPos != 0) {
      if (--arc.lbrSlots < 0) return false;  // the table is exhausted
      if (!SeekNextHeader(arc)) return false;
    }
    if (!arc.file.ReadExact(s)) return false;
    if (arc.nextHeaderPos == 0) {
      if (s[kStatus] != 0 || Le16(s, kIndex) != 0 || Le16(s, kLength) == 0) {
        arc.lbrSlots = 0;
        return false;
      }
      arc.lbrSlots = Le16(s, kLength) * kSlotsPerSector - 1;
      entry.EntryCode = kTableCode;
    } else {
      entry.EntryCode = kMemberCode;
    }
    if (s[kStatus] == 0) break;
    arc.nextHeaderPos += kSlotSize;  // a deleted or free slot
  }
  bool table = entry.EntryCode == kTableCode;
  entry.Name = SlotName(s);
  entry.DateTime = SlotTime(s);
  entry.OrigSize = table ? arc.lbrSlots : Le16(s, kLength) * kSectorSize - s[kPadCount];
  entry.PackedSize = table ? 0 : entry.OrigSize;
  return StepBy(arc, entry, kSlotSize);
}

}  // namespace qel
