/*
 * Reads the bytes of an ARJ archive into Header values, writes them back, and derives from a
 * Header the Member that the front end shows. ReadArchive drives one HeaderReader through the
 * file: Next checks and splits a header and sets dataOffset, from which the place of the following
 * header is worked out. Serialize goes the other way and computes the basic size and the CRCs
 * afresh, so a changed Header needs no CRC upkeep. Reading failures land in the caller's Outcome,
 * which HeaderReader holds by reference.
 */
#include "archivers/arj/arj_format.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace qel::archivers::arj {
namespace {

constexpr uint8_t kArjVersion = 11;
constexpr uint8_t kArjNeededVersion = 1;

constexpr layout::Le16 kExtendedSize{0};     // of the two bytes before an extended header
constexpr std::size_t kPermissionsSize = 3;  // the tag and 16 bits
constexpr layout::Le16 kPermissionBits{1};

// Reads the archive front to back, one header at a time.
class HeaderReader {
 public:
  HeaderReader(InputFile& file, Outcome& outcome) : file_(file), outcome_(outcome) {}

  // The header at `at`; false at the end header (outcome untouched) or on
  // damage (outcome set).
  bool Next(uint32_t at, Header& header) {
    header = Header{};
    header.offset = at;
    std::array<uint8_t, kFirstHeaderAt> start;
    if (!Read(at, start)) return false;
    if (kId.Get(start) != kHeaderId) return Damaged("no ARJ header where one belongs");
    uint16_t size = kBasicSize.Get(start);
    if (size == 0) return false;
    if (size > kMaxBasicSize) return Damaged("a header too large");
    // The CRC is read together with the bytes it covers and cut off before the check: for a size
    // of 40 it is taken from offset 40, then the buffer shrinks back to 40.
    std::vector<uint8_t> basic(size + kCrcSize);
    if (!Read(at + kFirstHeaderAt, basic)) return false;
    uint32_t stored = layout::Le32{size}.Get(basic);
    basic.resize(size);
    if (Crc32(0, basic) != stored) return Damaged("a header fails its CRC");
    if (!Split(basic, header)) return false;
    uint32_t next = at + kFirstHeaderAt + size + kCrcSize;
    // Each extended header is a size, that many bytes and a CRC. A size of 0 closes the list, so
    // those two bytes are there even when no extended header is.
    for (;;) {
      std::array<uint8_t, kExtendedSizeSize> length;
      if (!Read(next, length)) return false;
      next += kExtendedSizeSize;
      uint16_t extended = kExtendedSize.Get(length);
      if (extended == 0) break;
      std::vector<uint8_t> bytes(extended + kCrcSize);
      if (!Read(next, bytes)) return false;
      next += extended + kCrcSize;
      stored = layout::Le32{extended}.Get(bytes);
      bytes.resize(extended);
      if (Crc32(0, bytes) != stored) return Damaged("an extended header fails its CRC");
      header.extended.push_back(std::move(bytes));
    }
    header.dataOffset = next;
    return true;
  }

  // The end is compared in 64 bits, so an offset near 4 GiB plus a length cannot wrap around and
  // pass. Running past the end counts as cut short, a failing read as damage.
  bool Read(uint64_t at, std::span<uint8_t> into) {
    if (at + into.size() > file_.size()) return CutShort();
    if (file_.ReadExactly(static_cast<uint32_t>(at), into)) return true;
    outcome_ = {Failure::kDamaged,
                "cannot read the archive (DOS error " + std::to_string(file_.error()) + ")"};
    return false;
  }

  bool CutShort() {
    outcome_ = {Failure::kCutShort, "the archive is cut short"};
    return false;
  }
  bool Damaged(const std::string& why) {
    outcome_ = {Failure::kDamaged, "damaged archive: " + why};
    return false;
  }

 private:
  // The first header, name and comment of a basic header.
  bool Split(const std::vector<uint8_t>& basic, Header& header) {
    // The lower bound keeps the fixed fields inside `first`, the upper one keeps the search for
    // the name inside the buffer. With a first header of 30 bytes and the name "A.TXT", the name
    // takes 30 to 34, its 0 is at 35 and the comment begins at 36.
    std::size_t first = kFirstHeaderSize.Get(basic);
    if (first < kShortFirstHeader || first > basic.size()) return Damaged("a bad first header");
    header.first.assign(basic.begin(), basic.begin() + static_cast<long>(first));
    auto nameEnd = std::find(basic.begin() + static_cast<long>(first), basic.end(), 0);
    if (nameEnd == basic.end()) return Damaged("a name without its end");
    auto commentEnd = std::find(nameEnd + 1, basic.end(), 0);
    if (commentEnd == basic.end()) return Damaged("a comment without its end");
    header.name.assign(basic.begin() + static_cast<long>(first), nameEnd);
    header.comment.assign(nameEnd + 1, commentEnd);
    return true;
  }

  InputFile& file_;
  Outcome& outcome_;
};

// For these hosts the time counts seconds since 1970 and the mode holds Unix permission bits, not
// DOS attributes.
bool UnixTimes(uint8_t host) { return host == kHostUnix || host == kHostNext; }

}  // namespace

std::vector<uint8_t> PermissionsHeader(uint16_t bits) {
  // The fill puts the tag in all three bytes; Put then overwrites the last two. Bits 0644 (hex
  // 01A4) give 'Q', A4, 01.
  std::vector<uint8_t> header(kPermissionsSize, kPermissionsTag);
  kPermissionBits.Put(header, bits);
  return header;
}

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> data) {
  // zlib takes the length as a uInt, so long data goes in steps of at most 1 GiB, each carrying on
  // from the CRC before. Empty data returns `crc` unchanged.
  while (!data.empty()) {
    uInt step = static_cast<uInt>(std::min<std::size_t>(data.size(), 1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, data.data(), step));
    data = data.subspan(step);
  }
  return crc;
}

void Header::SetName(std::string text) {
  name = std::move(text);
  // "DIR/SUB/A.TXT" has its last slash at 7, so the position is 8; a name without a slash gets 0.
  std::size_t slash = name.rfind('/');
  uint16_t position = slash == std::string::npos ? 0 : static_cast<uint16_t>(slash + 1);
  kFilespecPosition.Put(first, position);
}

Header NewHeader(uint8_t fileType, uint8_t hostOs) {
  Header header;
  // The bytes must exist before the setters below can write into them.
  header.first.assign(kShortFirstHeader, 0);
  kFirstHeaderSize.Put(header.first, kShortFirstHeader);
  kVersion.Put(header.first, kArjVersion);
  kNeededVersion.Put(header.first, kArjNeededVersion);
  header.SetHostOs(hostOs);
  header.SetFileType(fileType);
  return header;
}

std::vector<uint8_t> Serialize(const Header& header) {
  // The first header goes out as it stands, with its own size byte, so whoever changes `first`
  // must keep its length equal to that byte.
  std::vector<uint8_t> basic = header.first;
  basic.insert(basic.end(), header.name.begin(), header.name.end());
  basic.push_back(0);
  basic.insert(basic.end(), header.comment.begin(), header.comment.end());
  basic.push_back(0);
  std::size_t size = kFirstHeaderAt + basic.size() + kCrcSize + kExtendedSizeSize;
  for (const std::vector<uint8_t>& extended : header.extended)
    size += kExtendedSizeSize + extended.size() + kCrcSize;
  // Room for it all first: growing the vector piece by piece draws GCC 12's
  // false -Wstringop-overflow.
  std::vector<uint8_t> out;
  out.reserve(size);
  layout::AppendLe16(out, kHeaderId);
  layout::AppendLe16(out, static_cast<uint16_t>(basic.size()));
  out.insert(out.end(), basic.begin(), basic.end());
  layout::AppendLe32(out, Crc32(0, basic));
  for (const std::vector<uint8_t>& extended : header.extended) {
    layout::AppendLe16(out, static_cast<uint16_t>(extended.size()));
    out.insert(out.end(), extended.begin(), extended.end());
    layout::AppendLe32(out, Crc32(0, extended));
  }
  layout::AppendLe16(out, 0);
  return out;
}

std::vector<uint8_t> EndOfArchive() {
  std::vector<uint8_t> end;
  layout::AppendLe16(end, kHeaderId);
  layout::AppendLe16(end, 0);
  return end;
}

bool ReadArchive(InputFile& file, Header& main, std::vector<Header>& members, Outcome& outcome) {
  outcome = {};
  members.clear();
  HeaderReader reader(file, outcome);
  if (!reader.Next(0, main)) {
    // Next fails with the outcome still ok only at an end header, and one in first place means
    // there is no main header.
    if (outcome.ok()) outcome = {Failure::kDamaged, "not an ARJ archive"};
    return false;
  }
  if (main.FileType() != kTypeMain) return reader.Damaged("no main header");
  uint64_t at = main.dataOffset;
  for (;;) {
    Header header;
    // `at` is 64 bits wide because data offset plus packed size can exceed 32: 4294967000 + 1000
    // is past UINT32_MAX. The check must come before the narrowing cast below.
    if (at > UINT32_MAX) return reader.CutShort();
    if (!reader.Next(static_cast<uint32_t>(at), header)) return outcome.ok();
    uint8_t type = header.FileType();
    // For these types the packed size is ignored and the next header is looked for right at
    // dataOffset. Labels and chapters are stepped over, not listed.
    bool hasData = type != kTypeDirectory && type != kTypeLabel && type != kTypeChapter;
    at = uint64_t{header.dataOffset} + (hasData ? header.Packed() : 0);
    if (at > file.size()) return reader.CutShort();
    if (type == kTypeBinary || type == kTypeText || type == kTypeDirectory)
      members.push_back(std::move(header));
  }
}

dos::DosDateTime DosTimeOf(const Header& header) {
  if (UnixTimes(header.HostOs())) return dos::DosTimeFromUnixTime(header.Time());
  return dos::DosDateTime(header.Time());
}

Member MemberOf(const Header& header) {
  Member member;
  member.name = header.name;
  std::replace(member.name.begin(), member.name.end(), '/', '\\');
  member.directory = header.FileType() == kTypeDirectory;
  // "DOCS\" becomes "DOCS", while a lone "\" stays, so the name is not emptied.
  while (member.directory && member.name.size() > 1 && member.name.back() == '\\')
    member.name.pop_back();
  member.size = member.directory ? 0 : header.Original();
  member.packedSize = member.directory ? 0 : header.Packed();
  uint16_t mode = header.Mode();
  uint8_t bits = dos::DosAttr::kArchive;
  member.time = DosTimeOf(header);
  // A Unix mode of 0444 gives permissions 0444 and the read-only attribute, as the owner may not
  // write; the archive bit set above stays on. For other hosts the mode replaces that bit with its
  // own.
  if (UnixTimes(header.HostOs())) {
    member.permissions = static_cast<uint16_t>(mode & 0777);
    if (!(mode & kOwnerWrite)) bits |= dos::DosAttr::kReadOnly;
  } else {
    bits = static_cast<uint8_t>(mode & kDosBits);
  }
  // Runs after the host's mode was read, so the bits of this extended header win over it. They do
  // not change the read-only attribute.
  for (const std::vector<uint8_t>& extended : header.extended)
    if (extended.size() == kPermissionsSize && extended[0] == kPermissionsTag)
      member.permissions = static_cast<uint16_t>(kPermissionBits.Get(extended) & 0777);
  if (member.directory) bits |= dos::DosAttr::kDirectory;
  member.attr = dos::DosAttr(bits);
  return member;
}

}  // namespace qel::archivers::arj
