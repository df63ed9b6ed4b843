/*
 * Checks how bytes from a terminal and text in the QELKEYS notation become PC keys, each a
 * character and a scan code. DecodeTerminalKey takes one key from the front of its input and
 * reports how many bytes that used, so the rest can be decoded next. Its second argument says that
 * nothing more will come, which settles input that could still grow into a longer sequence.
 * ParseTypedKeys converts a whole string at once, or fails with a message.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

// length is the number of bytes the key uses, which may be fewer than bytes holds.
struct KeyCase {
  const char* bytes;
  PcKey key;
  std::size_t length;
};

TEST(KeyDecoderTest, DecodesTerminalSequencesIntoPcKeys) {
  // Keys that type nothing have character 0 and are told apart by scan code. A character beyond
  // ASCII is the reverse: é has its code page 437 value 0x82 and scan code 0.
  const KeyCase cases[] = {
      {"a", {'a', 0x1E}, 1},       {"A", {'A', 0x1E}, 1},
      {"?", {'?', 0x35}, 1},       {" ", {' ', 0x39}, 1},
      {"\r", {13, 0x1C}, 1},       {"\n", {10, 0x1C}, 1},  // Ctrl-Enter
      {"\t", {9, 0x0F}, 1},        {"\x7f", {8, 0x0E}, 1},
      {"\x08", {8, 0x0E}, 1},      {"\x03", {3, 0x2E}, 1},  // Ctrl-C is a key, not an end
      {"\x1b[A", {0, 0x48}, 3},    {"\x1bOB", {0, 0x50}, 3},
      {"\x1b[C", {0, 0x4D}, 3},    {"\x1b[D", {0, 0x4B}, 3},
      {"\x1b[H", {0, 0x47}, 3},    {"\x1b[F", {0, 0x4F}, 3},
      {"\x1b[1~", {0, 0x47}, 4},   {"\x1b[4~", {0, 0x4F}, 4},
      {"\x1b[2~", {0, 0x52}, 4},   {"\x1b[3~", {0, 0x53}, 4},
      {"\x1b[5~", {0, 0x49}, 4},   {"\x1b[6~", {0, 0x51}, 4},
      {"\x1b[Z", {0, 0x0F}, 3},    {"\x1bOP", {0, 0x3B}, 3},
      {"\x1bOS", {0, 0x3E}, 3},    {"\x1b[15~", {0, 0x3F}, 5},
      {"\x1b[21~", {0, 0x44}, 5},  {"\x1b[[A", {0, 0x3B}, 4},  // Linux console F1
      {"\x1b[1;5D", {0, 0x73}, 6}, {"\x1b[1;5C", {0, 0x74}, 6},
      {"\x1b[5;5~", {0, 0x84}, 6}, {"\x1b[6;5~", {0, 0x76}, 6},
      {"\x1b[1;2P", {0, 0x54}, 6},  // Shift-F1
      {"\x1bx", {0, 0x2D}, 2},      // Alt-X
      {"\xc3\xa9", {0x82, 0}, 2},   // é
      {"\x1b[Axyz", {0, 0x48}, 3},  // only the first key
  };
  for (const KeyCase& c : cases) {
    DecodedKey decoded = DecodeTerminalKey(c.bytes);
    // The + 1 skips the first byte, usually ESC, so that a failure message does not send a control
    // sequence to the terminal.
    EXPECT_EQ(decoded.status, KeyDecode::kKey) << c.bytes + 1;
    EXPECT_EQ(decoded.key, c.key) << c.bytes + 1;
    EXPECT_EQ(decoded.length, c.length) << c.bytes + 1;
  }
}

TEST(KeyDecoderTest, WaitsForTheRestOfASequenceUnlessNothingMoreComes) {
  // Each is the beginning of something longer; the last is two bytes of a three-byte UTF-8
  // character. With true the decoder must decide on what it has instead of waiting.
  for (const char* start : {"\x1b", "\x1b[", "\x1b[1;5", "\x1bO", "\xe2\x94"}) {
    EXPECT_EQ(DecodeTerminalKey(start).status, KeyDecode::kIncomplete) << start + 1;
    EXPECT_NE(DecodeTerminalKey(start, true).status, KeyDecode::kIncomplete) << start + 1;
  }
  DecodedKey esc = DecodeTerminalKey("\x1b", true);
  EXPECT_EQ(esc.key, (PcKey{27, 0x01}));
  EXPECT_EQ(DecodeTerminalKey("\x1b[", true).length, 1u);  // Esc; "[" comes next
  // A second ESC cannot continue a sequence, so the first is the Esc key at once, without being
  // told that nothing follows.
  EXPECT_EQ(DecodeTerminalKey("\x1b\x1b[A").key, (PcKey{27, 0x01}));
}

TEST(KeyDecoderTest, DropsWhatNoPcKeyMeans) {
  // What is well formed but has no PC key is dropped whole, so its tail is not taken for typing:
  // "\x1b[200~rest" loses 6 bytes and leaves "rest". The byte 0xFF can begin no UTF-8 character
  // and goes alone.
  const std::pair<const char*, std::size_t> cases[] = {
      {"\x1b[99~", 5}, {"\x1b[200~rest", 6}, {"\x1b[?1;2c", 7}, {"\xe4\xb8\xad", 3}, {"\xff", 1}};
  for (auto [bytes, length] : cases) {
    DecodedKey decoded = DecodeTerminalKey(bytes);
    EXPECT_EQ(decoded.status, KeyDecode::kIgnored) << bytes + 1;
    EXPECT_EQ(decoded.length, length) << bytes + 1;
  }
}

TEST(KeyDecoderTest, ReadsQelkeys) {
  std::string error;
  // "<<" stands for one "<", so "<<<S-Tab>" is "<" followed by Shift-Tab. Key names ignore case,
  // and U+2591 becomes its code page 437 value 0xB0.
  auto keys = ParseTypedKeys("a<Enter><<<S-Tab><f10><C-PgDn>\u2591", error);
  ASSERT_TRUE(keys) << error;
  std::vector<PcKey> expected = {{'a', 0x1E}, {13, 0x1C}, {'<', 0x33}, {0, 0x0F},
                                 {0, 0x44},   {0, 0x76},  {0xB0, 0}};
  EXPECT_EQ(*keys, expected);
  // An empty text is a valid, empty list of keys, not an error.
  EXPECT_TRUE(ParseTypedKeys("", error)->empty());

  // Unknown, unclosed and empty names all fail, as does a character the PC set lacks. "A-" accepts
  // a single letter only, so "<A-1>" and "<A-XY>" fail.
  for (const char* bad : {"<Foo>", "x<Enter", "<>", "\u4e2d", "<A-1>", "<A-XY>", "<B-X>"}) {
    // Cleared each time, so that a message from the case before cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(ParseTypedKeys(bad, error)) << bad;
    EXPECT_NE(error.find("QELKEYS"), std::string::npos) << bad;
  }
}

// Alt with a letter is its scan code alone, as the BIOS gives it; terminals
// send ESC and the letter (with Shift, the capital), QELKEYS names it A-X.
TEST(KeyDecoderTest, AltWithALetterFromTheTerminalAndFromQelkeys) {
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Scan codes count up along each keyboard row, so a letter's code is its row's first plus its
  // position: "d" is 0x1E + 2 = 0x20.
  const uint8_t firstScan[] = {0x10, 0x1E, 0x2C};
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; rows[row][i]; ++i) {
      char letter = rows[row][i];
      PcKey alt{0, static_cast<uint8_t>(firstScan[row] + i)};
      for (char sent : {letter, static_cast<char>(letter - 'a' + 'A')}) {
        // ESC O begins a key sequence too: it is Alt-O once nothing follows.
        std::string bytes = std::string("\x1b") + sent;
        // Only capital O is decoded as final input; the other letters must be recognised without
        // waiting.
        DecodedKey decoded = DecodeTerminalKey(bytes, sent == 'O');
        EXPECT_EQ(decoded.status, KeyDecode::kKey) << sent;
        EXPECT_EQ(decoded.key, alt) << sent;
        EXPECT_EQ(decoded.length, 2u) << sent;
      }
      std::string error;
      for (std::string name : {std::string("<A-") + letter + ">",
                               std::string("<a-") + static_cast<char>(letter - 'a' + 'A') + ">"}) {
        auto keys = ParseTypedKeys(name, error);
        ASSERT_TRUE(keys) << error;
        EXPECT_EQ(*keys, std::vector<PcKey>{alt}) << name;
      }
    }
  }
}

}  // namespace
}  // namespace dos
