#include "launcher/status_screen.h"

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "tests/testkit/temp_machine.h"

namespace qel {
namespace {

std::string Text(int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(dos::TheScreen().At(row, column + i).ch);
  return text;
}

uint8_t Attr(int row, int column) { return dos::TheScreen().At(row, column).attr; }

class StatusScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever was on the screen goes, in the attribute found at start.
    dos::TheScreen().WriteText(20, 1, "leftover", 0x4E);
    // Differs from the 0x4E of the leftover text, so a blank cell in 0x1F shows that the drawing
    // cleared the screen with the attribute it found.
    dos::TheScreen().SetTextAttr(0x1F);
    DrawStatusScreen();
  }
  qeltest::TempMachine machine;
};

TEST_F(StatusScreenTest, DrawsFramesBannerAndLabels) {
  EXPECT_EQ(Text(20, 1, 8), "        ");
  EXPECT_EQ(Attr(20, 1), 0x1F);
  EXPECT_EQ(dos::TheScreen().TextAttr(), 0x07);
  for (auto [top, bottom] : {std::pair{1, 4}, std::pair{5, 18}}) {
    EXPECT_EQ(Text(top, 1, 3), "\xD5\xCD\xCD");
    EXPECT_EQ(Text(top, 79, 2), "\xCD\xB8");
    EXPECT_EQ(Text(bottom, 1, 2), "\xD4\xCD");
    EXPECT_EQ(Text(bottom, 80, 1), "\xBE");
    EXPECT_EQ(Text(top + 1, 80, 1), "\xB3");
    EXPECT_EQ(Attr(top, 1), 0x03);
    EXPECT_EQ(Attr(bottom, 80), 0x03);
  }
  for (int row : {2, 3}) {
    EXPECT_EQ(Text(row, 2, 9), "\xB0\xB0\xB0\xB1\xB1\xB1\xB2\xB2\xB2");
    EXPECT_EQ(Text(row, 71, 9), "\xB2\xB2\xB2\xB1\xB1\xB1\xB0\xB0\xB0");
    EXPECT_EQ(Attr(row, 2), 0x03);
    EXPECT_EQ(Attr(row, 79), 0x03);
  }
  // The banner takes columns 12 to 44 and the notice 45 to 69; column 70 stays blank before the
  // shading that starts at 71.
  EXPECT_EQ(Text(2, 12, 15), "QEL  V 15.50   ");
  EXPECT_EQ(Attr(2, 12), 0x0B);
  EXPECT_EQ(Attr(2, 44), 0x0B);  // the banner is 33 characters
  EXPECT_EQ(Attr(2, 45), 0x03);
  EXPECT_EQ(Attr(2, 69), 0x03);  // the notice is 25
  EXPECT_EQ(Text(2, 70, 1), " ");

  const std::pair<int, const char*> labels[] = {
      {6, "Calling product"},
      {8, "Parsing QEL.INI"},
      {9, "Calculating space on target drive"},
      {10, "Decompress of product archive"},
      {11, "Backup/Delete product archive"},
      {12, "Creating working environment"},
      {13, "Execute of main program"},
      {15, "Compressing to product archive"},
      {16, "Delete of remaining files"},
      {17, "Delete of remaining sub-directories"},
  };
  for (int line = 1; line <= 10; ++line) {
    auto [row, label] = labels[line - 1];
    EXPECT_EQ(StepRow(line), row);
    std::string expected = label;
    // The label is padded to 37 cells, columns 3 to 39. The colon and space take 40 and 41, which
    // leaves 42 to 79 for the status word, inside the border at 80.
    expected.resize(37, ' ');
    EXPECT_EQ(Text(row, 3, 39), expected + ": ") << label;
    EXPECT_EQ(Attr(row, 3), 0x03);
    EXPECT_EQ(Attr(row, 41), 0x03);
    EXPECT_EQ(Text(row, 42, 38), std::string(38, ' ')) << "no status word yet";
  }
  for (int row : {7, 14}) EXPECT_EQ(Text(row, 2, 78), std::string(78, ' '));
}

TEST_F(StatusScreenTest, StatusWordsGoToColumn42InTheirAttributes) {
  struct Case {
    void (*show)(int);
    const char* text;
    uint8_t attr;
  };
  const Case cases[] = {
      {ShowBusy, "Busy", 0x8D}, {ShowDone, "Done", 0x0B}, {ShowNotApplicable, "N/A ", 0x0E}};
  // On each line Done is written over Busy, and N/A over Done. All three words fill columns 42 to
  // 45, so nothing of the earlier one remains.
  for (const Case& c : cases)
    for (int line = 2; line <= 10; ++line) {
      c.show(line);
      int row = StepRow(line);
      EXPECT_EQ(Text(row, 42, 4), c.text) << line;
      EXPECT_EQ(Attr(row, 42), c.attr) << line;
      EXPECT_EQ(Attr(row, 45), c.attr) << line;
      EXPECT_EQ(Attr(row, 41), 0x03) << line;
    }
  ShowStepStatus(kDecompressLine, "Done (errorlevel 2)", 0x0E);
  EXPECT_EQ(Text(10, 42, 19), "Done (errorlevel 2)");
  EXPECT_EQ(Attr(10, 60), 0x0E);
  ShowStepStatus(0, "nowhere", 0x0F);
  ShowStepStatus(11, "nowhere", 0x0F);
  EXPECT_EQ(Text(19, 42, 7), "       ");
}

// A status word does not clear the rest of its field: the four letters of "Busy" replace only
// "Back". That is why "N/A " carries a trailing blank.
TEST_F(StatusScreenTest, AShorterWordOverwritesOnlyItsLength) {
  ShowStepStatus(kBackupDeleteLine, "Backup & Delete", 0x0A);
  ShowStepStatus(kBackupDeleteLine, "Busy", 0x8D);
  EXPECT_EQ(Text(11, 42, 15), "Busyup & Delete");
  ShowBusy(kCalculatingSpaceLine);
  ShowNotApplicable(kCalculatingSpaceLine);
  EXPECT_EQ(Text(9, 42, 5), "N/A  ");
  EXPECT_EQ(Attr(9, 45), 0x0E);  // the blank that covers the "y"
}

}  // namespace
}  // namespace qel
