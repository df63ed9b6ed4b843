// The pipeline of the writers that compress (ZIP, LZH): each item is sorted
// on the calling thread, a file small enough to hold is read, checked and
// compressed whole on a worker, and the results come back in the archive's
// order, with at most kInFlightBytes of files held between their reading
// and their writing. A format keeps its headers, its checksum, its
// compressor and its streaming of the files too large to hold.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "archivers/engine.h"

namespace qel::archivers {

// What a worker made of one item.
struct WholeMember {
  enum Kind { kKept, kDirectory, kLink, kFile, kLarge, kUnreadable } kind = kFile;
  std::size_t item = 0;
  uint32_t crc = 0;  // kFile: the format's CRC of the file
  uint32_t size = 0;
  bool compressed = false;
  std::vector<uint8_t> data;             // kFile: what goes after the header
  dos::ErrorCode error = dos::kNoError;  // kUnreadable: why
};

// A format's own part of the work, run on the workers: the CRC of a whole
// file, and its compressor, false when the result would not be smaller.
struct WholeCodec {
  uint32_t (*crc)(std::span<const uint8_t> data);
  bool (*compress)(std::span<const uint8_t> in, int level, std::vector<uint8_t>& out);
};

class WholeMembers {
 public:
  // Files above `wholeLimit` bytes are kLarge, left to the writer.
  WholeMembers(const std::vector<PackItem>& items, const PackSettings& settings,
               uint32_t wholeLimit, WholeCodec codec)
      : items_(items), settings_(settings), wholeLimit_(wholeLimit), codec_(codec) {}

  // Hands every item to `put` in order, but a file that could not be read,
  // which goes to `progress.Unreadable`. False as soon as `put` is.
  bool Run(PackProgress& progress, const std::function<bool(WholeMember)>& put) const;

 private:
  WholeMember Classify(std::size_t index) const;
  WholeMember ReadWhole(WholeMember member, const std::string& source) const;
  uint64_t Weight(std::size_t index) const;

  const std::vector<PackItem>& items_;
  const PackSettings& settings_;
  uint32_t wholeLimit_;
  WholeCodec codec_;
};

}  // namespace qel::archivers
