#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "tests/testkit/run_program.h"

namespace dos {
namespace {

const PcKey kA{'a', 0x1E}, kEnter{13, 0x1C}, kUp{0, 0x48};

TEST(KeyboardTest, TypedKeysComeFirstOneAtATimeAndSurviveADiscard) {
  qeltest::TempMachine machine(qeltest::WithEnvironment({"QELKEYS=a<Enter>"}));
  ASSERT_EQ(machine.startError(), "");
  TypeAhead(kUp);
  EXPECT_TRUE(KeyPressed());
  DiscardTypeAhead();
  EXPECT_EQ(ReadKey(), kA);
  TypeAhead(kUp);
  DiscardTypeAhead();
  EXPECT_FALSE(NoMoreKeyboard());
  EXPECT_EQ(ReadKey(), kEnter);
  // Used up, and no terminal to type on: no more keyboard.
  EXPECT_TRUE(NoMoreKeyboard());
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), std::nullopt);
}

TEST(KeyboardTest, TheTypeAheadBufferHoldsFifteenKeys) {
  qeltest::TempMachine machine;
  for (int i = 0; i < 20; ++i) TypeAhead({static_cast<uint8_t>('a' + i), 0});
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKey()->ch, 'a' + i);
  EXPECT_EQ(ReadKey(), std::nullopt);
}

TEST(KeyboardTest, AMalformedQelkeysStopsTheStart) {
  qeltest::TempMachine machine(qeltest::WithEnvironment({"QELKEYS=<Nope>"}));
  EXPECT_NE(machine.startError().find("QELKEYS"), std::string::npos);
}

}  // namespace
}  // namespace dos
