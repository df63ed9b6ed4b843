// What the product directory holds at one moment, as far as packing it
// goes: every file the clean-up would delete (the walk of product_files.h),
// with its size and the host's stamp (which file, its modification and
// change times), every directory below and every link, with its target.
// Two snapshots are equal when
// nothing was added, removed or changed in between: a program that writes
// a file, or sets its attributes, cannot give it back its change time,
// whatever it does to the modification time. So the attributes need not be
// read to be compared.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "launcher/directory_walk.h"
#include "launcher/product_config.h"
#include "platform/dos_files.h"

namespace qel {

struct ProductSnapshot {
  struct File {
    uint32_t size = 0;
    dos::FileStamp stamp;
    friend bool operator==(const File&, const File&) = default;
  };
  bool taken = false;
  // Whether the stamps can tell a change apart: a file system that keeps
  // no times finer than whole seconds cannot, within a second.
  bool fine = false;
  // By path below the product directory, in the listing's order: two
  // walks of the same tree list it alike, and a vector is quicker built
  // and compared than a map of as many names.
  std::vector<std::pair<std::string, File>> files;
  std::set<std::string> directories;
  std::map<std::string, std::string> links;  // the symbolic links, with their targets
  int64_t latestChange = 0;                  // the latest change time among the files
};

// Of a listing of the product directory (product_files.h).
ProductSnapshot SnapshotOf(const ProductConfig& config, const TreeListing& listing);

// Waits until a change made from now on gets a change time that no file of
// the snapshot has: a file system stamps with a clock that advances in
// ticks, and a change within the tick of an earlier one would show the
// same time. Where the host tells its stamp clock, until that clock is
// past the latest change (a tick at most); else 20 ms past it.
void WaitPastSnapshot(const ProductSnapshot& snapshot);

// Both taken, fine, and the same.
bool SameProduct(const ProductSnapshot& before, const ProductSnapshot& after);

}  // namespace qel
