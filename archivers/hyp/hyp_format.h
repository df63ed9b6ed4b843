// The HYP archives HYPER.EXE writes and reads: a plain sequence of member
// headers, each followed by its data, to the end of the file. Members are
// stored ("ST"); a directory is a member of no data with the directory
// attribute, so that empty directories survive. Names carry their
// directories with '\' separators.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/layout/hyp_layout.h"
#include "platform/dos_attr.h"
#include "platform/dos_time.h"

namespace qel::archivers::hyp {

// The headers' layout; what follows is what HYPER.EXE makes of them.
using namespace layout::hyp;

inline constexpr std::size_t kNameMax = 255;

struct MemberHeader {
  bool stored = true;  // "ST"; "HP" members are packed, which HYPER.EXE cannot undo
  uint32_t packedSize = 0;
  uint32_t size = 0;
  dos::DosDateTime time;
  uint32_t crc32 = 0;
  dos::DosAttr attr;
  std::string name;
};

// The header bytes (kFixedSize + the name); empty for a name HYP cannot hold.
std::vector<uint8_t> MemberBlock(const MemberHeader& header);

// The fixed part read back (the name is left empty; its length is the last
// byte); none when the marker or signature is wrong or the sizes cannot be.
std::optional<MemberHeader> ParseFixedPart(std::span<const uint8_t> first22);

}  // namespace qel::archivers::hyp
