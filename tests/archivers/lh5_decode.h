// Decoding -lh?- streams with liblhasa, to check what our encoder writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qeltest {

// The stream decoded to `length` bytes; none when liblhasa gives fewer.
std::optional<std::string> LhaDecode(const std::string& method, const std::vector<uint8_t>& stream,
                                     std::size_t length);

// Text that compresses the way prose does: words of a small vocabulary in
// random order, with punctuation and line breaks.
std::string SampleText(std::size_t size, uint32_t seed = 1);
// Bytes that do not compress.
std::string RandomBytes(std::size_t size, uint32_t seed = 1);

}  // namespace qeltest

namespace qeltest {

// One member as liblhasa's archive reader sees it.
struct LhasaMember {
  std::string path;      // '/' separators, with a trailing one; "" for none
  std::string filename;  // "" for a directory
  std::string method;
  unsigned level = 0;
  std::optional<unsigned> unixPerms;
  unsigned timestamp = 0;
  std::string data;
  bool dataWhole = false;  // the data decoded to its length and CRC
};

// The members liblhasa reads from the archive bytes.
std::vector<LhasaMember> LhasaMembers(const std::string& archive);

}  // namespace qeltest
