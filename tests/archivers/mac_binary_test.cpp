// MacLHA's MacBinary: a file of a data fork alone unpacks to that fork, in
// whatever blocks it comes; anything that is not such a header passes whole.
#include "archivers/lzh/mac_binary.h"

#include <gtest/gtest.h>

#include <string>

namespace qeltest {
namespace {

using qel::archivers::lzh::MacBinaryOutput;

struct Collected final : qel::archivers::MemberOutput {
  std::string bytes;
  bool Write(std::span<const uint8_t> data) override {
    bytes.append(data.begin(), data.end());
    return true;
  }
};

// A MacBinary header for a data fork of `data` bytes and a resource fork of
// `resource`, the fork padded to 128 bytes.
std::string MacBinary(const std::string& data, uint32_t resource = 0) {
  std::string header(128, '\0');
  header[1] = 5;
  header.replace(2, 5, "gpl-2");
  header.replace(65, 8, "TEXTttxt");
  auto put = [&](std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  put(83, static_cast<uint32_t>(data.size()));
  put(87, resource);
  std::string padded = data;
  padded.resize((data.size() + 127) / 128 * 128, '\0');
  return header + padded;
}

// The bytes as MacBinaryOutput passes them on, fed `step` bytes at a time.
std::string Through(const std::string& member, std::size_t step) {
  Collected out;
  MacBinaryOutput mac(out, member.size());
  for (std::size_t at = 0; at < member.size(); at += step) {
    std::string part = member.substr(at, step);
    EXPECT_TRUE(mac.Write({reinterpret_cast<const uint8_t*>(part.data()), part.size()}));
  }
  EXPECT_TRUE(mac.Finish());
  return out.bytes;
}

TEST(MacBinaryTest, ADataForkAloneUnpacksWithoutHeaderOrPadding) {
  std::string data(1000, 'd');
  data += "end";
  for (std::size_t step : {1, 100, 128, 5000}) EXPECT_EQ(Through(MacBinary(data), step), data);
  EXPECT_EQ(Through(MacBinary(std::string(256, 'x')), 64), std::string(256, 'x'));
}

TEST(MacBinaryTest, WhatIsNoSuchHeaderPassesWhole) {
  std::string fork = MacBinary("data");
  std::string withResource = MacBinary("data", 10) + std::string(128, 'r');
  std::string badVersion = fork;
  badVersion[0] = 1;
  std::string noName = fork;
  noName[1] = 0;
  std::string notZeroAt74 = fork;
  notZeroAt74[74] = 1;
  std::string longer = fork + std::string(200, 'x');  // more than the fork and its padding
  for (const std::string& member : {withResource, badVersion, noName, notZeroAt74, longer,
                                    std::string("short"), std::string(127, '\0'), std::string()}) {
    EXPECT_EQ(Through(member, 50), member);
  }
}

}  // namespace
}  // namespace qeltest
