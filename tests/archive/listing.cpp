#include "tests/archive/listing.h"

namespace qeltest {

Listing ListArchive(const std::string& dosPath) {
  Listing listing;
  listing.opened = qel::ArcOpen(dosPath);
  if (!listing.opened) return listing;
  listing.format = qel::ArcFormat();
  qel::ArcEntry entry;
  while (qel::ArcNextEntry(entry)) {
    listing.entries.push_back(entry);
    if (listing.entries.size() >= kWalkLimit) {
      listing.ended = false;
      break;
    }
  }
  qel::ArcClose();
  return listing;
}

::testing::AssertionResult Listed(const Listing& l, int format, std::size_t count) {
  if (!l.opened) return ::testing::AssertionFailure() << "the archive did not open";
  if (l.format != format || l.entries.size() != count)
    return ::testing::AssertionFailure()
           << "format " << int{l.format} << " with " << l.entries.size() << " entries, not format "
           << format << " with " << count;
  return ::testing::AssertionSuccess();
}

Listing ListBytes(const TempMachine& machine, const std::string& name, const std::string& bytes) {
  machine.WriteFile(name, bytes);
  return ListArchive("C:\\" + name);
}

void ResetArcOptions() {
  qel::ArcScanSfx = false;
  qel::ArcAnyExt = false;
  qel::ArcNoLbr = false;
  qel::ArcZipCentral = true;
}

}  // namespace qeltest
