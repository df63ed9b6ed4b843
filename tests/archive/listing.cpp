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
