// The editing rules of the fields, each driven through a form by scripted
// keys: pictures, insert and overwrite, clearing on the first character,
// pushing out of a full field, horizontal scrolling, and what a refused key
// does.
#include <gtest/gtest.h>

#include "forms/entry_form.h"
#include "forms/fields.h"
#include "tests/forms/scripted.h"
#include "tests/testkit/temp_machine.h"

namespace qel::forms {
namespace {

using qeltest::kColours;
using qeltest::kWindow;
using qeltest::ScreenText;
using qeltest::TypeKeys;

constexpr int kBell = 700;

struct StringCase {
  const char* what;
  const char* picture;
  int width;
  const char* initial;
  FieldOptions options;
  const char* keys;  // the form ends with F10 after them
  const char* stored;
  int bells = 0;
};

constexpr FieldOptions kPlain{.bellOnRefusal = true};
constexpr FieldOptions kClearing{.bellOnRefusal = true, .clearOnFirstChar = true};
constexpr FieldOptions kPushing{.bellOnRefusal = true, .insertPushes = true};

TEST(FieldEditingTest, StringFieldsEditByTheirPictureAndOptions) {
  const StringCase cases[] = {
      {"! upper-cases", "!!!!!!", 6, "", kPlain, "zip\xC3\xA4x",
       "ZIP\x8E"
       "X"},
      {"X keeps the case", "XXXXXX", 6, "", kPlain, "-eX", "-eX"},
      {"typing goes in at the start", "XXXXXX", 6, "abc", kPlain, "x", "xabc"},
      {"clear on the first character", "XXXXXX", 6, "abc", kClearing, "xy", "xy"},
      {"a cursor key first keeps the text", "XXXXXX", 6, "abc", kClearing, "<End>x", "abcx"},
      {"an editing key first keeps the text", "XXXXXX", 6, "abc", kClearing, "<Del>x", "xbc"},
      {"overwrite after Ins", "XXXXXX", 6, "abc", kPlain, "<Ins>xy", "xyc"},
      {"overwrite runs on past the end", "XXXXXX", 6, "ab", kPlain, "<Ins><Right>xyz", "axyz"},
      {"a full field refuses an insert", "!!!", 3, "ZIP", kPlain, "<Right>A", "ZIP", 1},
      {"insert pushes the last one out", "XXX", 3, "abc", kPushing, "<Right>x", "axb"},
      {"past a full field's end an insert takes the last cell", "XXX", 3, "abc", kPushing, "<End>x",
       "abx"},
      {"without pushing nothing goes in there", "XXX", 3, "abc", kPlain, "<End>x", "abc", 1},
      {"overwrite in a full field", "!!!", 3, "ZIP", kPlain, "<Ins><End>A", "ZIA"},
      {"backspace and delete", "XXXXXX", 6, "abcdef", kPlain, "<Right><Right><BS><Del>", "adef"},
      {"backspace at the start does nothing", "XXXXXX", 6, "ab", kPlain, "<BS>", "ab"},
      {"home and end", "XXXXXX", 6, "abc", kPlain, "<End>1<Home>2", "2abc1"},
      {"words", "XXXXXXXXXXXXXXXXXXXX", 20, "C:\\ONE\\TWO three", kPlain,
       "<C-Right><C-Right>x<C-Left><C-Left>y", "C:\\yONE\\xTWO three"},
      {"typing after the last character of a field of one", "X", 1, "a", kPlain, "bc", "c"},
  };
  for (const StringCase& c : cases) {
    qeltest::TempMachine machine;
    qeltest::ToneRecorder tones;
    dos::DosString<20> value(c.initial);
    EntryForm form(kWindow, 19, kColours);
    form.NewFieldOptions() = c.options;
    form.Add<StringField<20>>(1, "Value :", FieldPlace{1, 1, 10, c.width}, c.picture, value);
    TypeKeys(std::string(c.keys) + "<F10>");
    EXPECT_EQ(form.Run(), FormExit::kAccepted) << c.what;
    EXPECT_EQ(value, c.stored) << c.what;
    EXPECT_EQ(tones.Count(kBell), c.bells) << c.what;
  }
}

TEST(FieldEditingTest, ARefusedKeyRingsOnlyWithBellOnRefusal) {
  for (bool bell : {true, false}) {
    qeltest::TempMachine machine;
    qeltest::ToneRecorder tones;
    bool value = false;
    EntryForm form(kWindow, 19, kColours);
    form.NewFieldOptions().bellOnRefusal = bell;
    form.Add<YesNoField>(1, "Switch :", FieldPlace{1, 1, 10, 1}, value);
    TypeKeys("x<BS><F1>y<F10>");
    EXPECT_EQ(form.Run(), FormExit::kAccepted);
    EXPECT_TRUE(value);
    EXPECT_EQ(tones.Count(kBell), bell ? 3 : 0);
  }
}

TEST(FieldEditingTest, YesNoFieldsTakeYAndNInEitherCaseAndShowCapitals) {
  qeltest::TempMachine machine;
  bool first = true, second = false;
  EntryForm form(kWindow, 19, kColours);
  form.Add<YesNoField>(1, "One :", FieldPlace{1, 1, 10, 1}, first);
  form.Add<YesNoField>(2, "Two :", FieldPlace{2, 1, 10, 1}, second);
  TypeKeys("n<Enter>yn<Up>");
  EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);  // the last letter typed counts
  EXPECT_EQ(ScreenText(5, 10, 1), "N");
  EXPECT_EQ(ScreenText(6, 10, 1), "N");
  EXPECT_EQ(dos::TheScreen().At(5, 10).attr, 0x31);  // the cursor is back in the first
  EXPECT_EQ(dos::TheScreen().At(6, 10).attr, 0x1E);
}

TEST(FieldEditingTest, ALongValueScrollsInsideItsShownWidth) {
  qeltest::TempMachine machine;
  dos::DosString<68> value = "C:\\A\\VERY\\LONG\\DIRECTORY";
  EntryForm form(kWindow, 19, kColours);
  form.Add<StringField<68>>(1, "Dir :", FieldPlace{1, 1, 38, 10}, std::string(68, '!'), value);
  TypeKeys("<End>");
  EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys);
  // 24 characters, the cursor after the last: the last nine show and a blank.
  EXPECT_EQ(ScreenText(5, 38, 10), "DIRECTORY ");
  EXPECT_EQ(dos::TheScreen().CursorColumn(), 47);
  EXPECT_EQ(dos::TheScreen().CursorRow(), 5);

  TypeKeys("<End><Home>");
  EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys);
  EXPECT_EQ(ScreenText(5, 38, 10), "C:\\A\\VERY\\");
  EXPECT_EQ(dos::TheScreen().CursorColumn(), 38);
}

TEST(FieldEditingTest, AFullFieldKeepsTheCursorOnItsLastCell) {
  qeltest::TempMachine machine;
  dos::KindText kind = "ZIP";
  EntryForm form(kWindow, 19, kColours);
  form.Add<StringField<3>>(1, "Kind :", FieldPlace{1, 1, 38, 3}, "!!!", kind);
  TypeKeys("<End>");
  EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys);
  EXPECT_EQ(ScreenText(5, 38, 3), "ZIP");
  EXPECT_EQ(dos::TheScreen().CursorColumn(), 40);
  TypeKeys("<End><BS><F10>");  // deletes the P, not the I
  EXPECT_EQ(form.Run(), FormExit::kAccepted);
  EXPECT_EQ(kind, "ZI");
}

struct ByteCase {
  const char* what;
  uint8_t initial;
  const char* keys;
  uint8_t stored;
  const char* shown;  // once the field is left
};

TEST(FieldEditingTest, ByteFieldsTakeADigitOrABlankAndKeepAValueThatDoesNotFit) {
  const ByteCase cases[] = {
      {"a digit", 0, "7", 7, "7"},
      {"a blank is 0", 5, " ", 0, "0"},
      {"deleted is 0", 5, "<Del>", 0, "0"},
      {"a letter is refused", 5, "x", 5, "5"},
      {"19 shows that it does not fit", 19, "", 19, "*"},
      {"19 stays when the field is only passed", 19, "<Left><Right>", 19, "*"},
      {"19 gives way to a typed digit", 19, "3", 3, "3"},
  };
  for (const ByteCase& c : cases) {
    qeltest::TempMachine machine;
    uint8_t value = c.initial;
    bool after = false;
    EntryForm form(kWindow, 19, kColours);
    form.NewFieldOptions().clearOnFirstChar = true;
    form.Add<ByteField>(1, "Mode :", FieldPlace{1, 1, 38, 1}, value, 0, 255);
    form.Add<YesNoField>(2, "Next :", FieldPlace{2, 1, 38, 1}, after);
    TypeKeys(std::string(c.keys) + "<Tab>");
    EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys) << c.what;
    EXPECT_EQ(form.CurrentField(), 1) << c.what;
    EXPECT_EQ(value, c.stored) << c.what;
    EXPECT_EQ(ScreenText(5, 38, 1), c.shown) << c.what;
  }
}

TEST(FieldEditingTest, TheLegendRowSaysWhatAValueThatDoesNotFitIs) {
  qeltest::TempMachine machine;
  uint8_t value = 19;
  EntryForm form(kWindow, 19, kColours);
  form.SetLegend("F10 Accept");
  form.NewFieldOptions().clearOnFirstChar = true;
  form.Add<ByteField>(1, "Mode :", FieldPlace{1, 1, 38, 1}, value, 0, 255);
  TypeKeys("");
  EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys);
  EXPECT_EQ(ScreenText(25, 1, 13), "Value 19 is k");
  TypeKeys("4");
  EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys);
  EXPECT_EQ(ScreenText(25, 1, 11), "F10 Accept ");
}

TEST(FieldEditingTest, AValueOutOfRangeIsRefusedWhenTheFieldIsLeft) {
  qeltest::TempMachine machine;
  qeltest::ToneRecorder tones;
  uint8_t value = 1;
  bool after = false;
  EntryForm form(kWindow, 19, kColours);
  form.NewFieldOptions().clearOnFirstChar = true;
  form.Add<ByteField>(1, "Mode :", FieldPlace{1, 1, 38, 1}, value, 1, 5);
  form.Add<YesNoField>(2, "Next :", FieldPlace{2, 1, 38, 1}, after);
  TypeKeys("9<Enter><Esc>");
  EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys);
  EXPECT_EQ(form.CurrentField(), 0);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(tones.Count(kBell), 2);
  TypeKeys("4<Enter>");
  EXPECT_EQ(form.Run(), FormExit::kNoMoreKeys);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(form.CurrentField(), 1);
}

}  // namespace
}  // namespace qel::forms
