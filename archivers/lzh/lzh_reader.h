// Reading LZH archives through liblhasa: every header level and every
// -lh?- method it decodes. Members come one at a time with their DOS names,
// times and attributes; their data is checked against its length and CRC.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "archive/byte_source.h"
#include "platform/dos_attr.h"
#include "platform/dos_time.h"

namespace qel::archivers::lzh {

struct LzhMemberInfo {
  std::string name;  // the stored path, '\' separators; a directory has no trailing one
  bool directory = false;
  std::optional<std::string> link;  // a symbolic link: where it leads, '\' separators
  bool macBinary = false;           // written on a Mac (MacLHA): the data may be MacBinary
  std::string method;
  uint64_t size = 0;
  uint64_t packedSize = 0;
  dos::DosDateTime time;
  dos::DosAttr attr;
  std::optional<uint16_t> permissions;  // 0777 bits, when the header keeps them
  int64_t start = 0;                    // where its header begins in the archive
  int64_t end = 0;                      // the first byte after its data
};

enum class LzhStep { kMember, kEnd, kDamaged };

class LzhReader {
 public:
  // Reads from the source, which stays the caller's and must outlive this.
  explicit LzhReader(ByteSource& source);
  ~LzhReader();
  LzhReader(const LzhReader&) = delete;
  LzhReader& operator=(const LzhReader&) = delete;

  // The next member; kEnd after the last one (the closing zero byte or the
  // end of the file), kDamaged when a header cannot be read.
  LzhStep Next(LzhMemberInfo& member);
  // After kDamaged: the archive ends before the header does.
  bool cutShort() const;
  // Whether liblhasa can decode the current member's method.
  bool CanDecode() const;
  // The current member's data, decoded; 0 at its end (or when it breaks off).
  std::size_t ReadData(std::span<uint8_t> buffer);
  // After the data was read to its end: the length and CRC match the header.
  bool DataWhole() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qel::archivers::lzh
