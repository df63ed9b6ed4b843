#include "archivers/hyp/hyp_engine.h"

#include "archive/arc_names.h"
#include "archivers/hyp/hyp_format.h"
#include "archivers/hyp/hyp_reader.h"

namespace qel::archivers::hyp {

namespace {

// The readers take at most this much of the first member's name for their test.
constexpr std::size_t kTestedName = 79;

}  // namespace

std::unique_ptr<StoredWalker> HypFormat::Walker(ByteSource& source) const {
  return std::make_unique<HypReader>(source);
}

std::vector<uint8_t> HypFormat::Header(const Member& member, uint32_t crc32) const {
  uint32_t size = member.directory ? 0 : static_cast<uint32_t>(member.size);
  dos::DosAttr attr = member.directory ? member.attr.With(dos::DosAttr::kDirectory)
                                       : member.attr.Without(dos::DosAttr::kDirectory);
  return MemberBlock({.packedSize = size,
                      .size = size,
                      .time = member.time,
                      .crc32 = crc32,
                      .attr = attr,
                      .name = member.name});
}

// A HYP archive is known by its first header alone, the name included: a
// first name with a blank or a "+" would hide the whole archive from the
// readers (and the launcher's free-space check). Such a name moves back.
std::vector<std::size_t> HypFormat::WriteOrder(const std::vector<PackItem>& items) const {
  std::vector<std::size_t> order = StoredFormat::WriteOrder(items);
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (!PassesNameTest(items[i].member.name.substr(0, kTestedName))) continue;
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
    order.insert(order.begin(), i);
    break;
  }
  return order;
}

}  // namespace qel::archivers::hyp
