// The form around the fields: moving between them (wrapping, by pages, to
// the first and last), scrolling the window, the post-edit hook's powers,
// the error hook, drawing and erasing, and the build status.
#include "forms/entry_form.h"

#include <gtest/gtest.h>

#include <memory>

#include "forms/fields.h"
#include "tests/forms/scripted.h"
#include "tests/testkit/run_program.h"

namespace qel::forms {
namespace {

using qeltest::kColours;
using qeltest::kWindow;
using qeltest::ScreenText;
using qeltest::TypeKeys;

// Five yes/no fields on rows 1, 2, 4, 20 and 28 of a form of 28 rows.
class FormTest : public testing::Test {
 protected:
  static constexpr int kRows[5] = {1, 2, 4, 20, 28};

  std::unique_ptr<EntryForm> Build(bool wrap = true) {
    auto form = std::make_unique<EntryForm>(kWindow, 28, kColours);
    form->SetWrapAround(wrap);
    form->SetLegend("Keys");
    for (int n = 0; n < 5; ++n)
      form->Add<YesNoField>(static_cast<uint16_t>(n + 1), "Field " + std::to_string(n) + " :",
                            FieldPlace{kRows[n], 1, 38, 1}, values[n]);
    return form;
  }

  // The screen row a form row shows on, or 0 when it is out of view.
  static int ShownAt(int formRow) {
    for (int row = 5; row <= 23; ++row)
      if (ScreenText(row, 1, 8) == "Field " + std::to_string(formRow) + " ") return row;
    return 0;
  }

  qeltest::TempMachine machine;
  bool values[5] = {};
};

struct MoveCase {
  const char* keys;
  int field;
  bool wrap = true;
};

TEST_F(FormTest, KeysMoveBetweenFieldsAndWrapAround) {
  const MoveCase cases[] = {
      {"<Down>", 1},
      {"<Enter><Tab><Down>", 3},
      {"<Down><Down><Down><Down><Down>", 0},
      {"<Up>", 4},
      {"<S-Tab><S-Tab>", 3},
      {"<C-PgDn>", 4},
      {"<C-PgDn><C-PgUp>", 0},
      {"<PgDn>", 3},  // the first field a window further down
      {"<PgDn><PgDn>", 4},
      {"<C-PgDn><PgUp>", 2},
      {"<Up>", 0, false},
      {"<C-PgDn><Down>", 4, false},
  };
  for (const MoveCase& c : cases) {
    auto form = Build(c.wrap);
    TypeKeys(c.keys);
    EXPECT_EQ(form->Run(), FormExit::kNoMoreKeys) << c.keys;
    EXPECT_EQ(form->CurrentField(), c.field) << c.keys;
  }
}

TEST_F(FormTest, TheWindowScrollsToTheFieldAndByPages) {
  auto form = Build();
  TypeKeys("");
  form->Run();
  EXPECT_EQ(ShownAt(0), 5);
  EXPECT_EQ(ShownAt(3), 0);  // row 20 is below the window

  TypeKeys("<Down><Down><Down>");  // to row 20: the view moves one row
  form->Run();
  EXPECT_EQ(ShownAt(3), 23);
  EXPECT_EQ(ShownAt(0), 0);

  TypeKeys("<PgDn>");  // a window down, as far as the form goes
  form->Run();
  EXPECT_EQ(ShownAt(3), 15);
  EXPECT_EQ(ShownAt(4), 23);

  TypeKeys("<C-PgDn><Down>");  // round to the top
  form->Run();
  EXPECT_EQ(ShownAt(0), 5);
  EXPECT_EQ(dos::TheScreen().CursorRow(), 5);
  EXPECT_EQ(dos::TheScreen().CursorColumn(), 38);
}

TEST_F(FormTest, AcceptAndAbandonLeaveTheFieldFirst) {
  for (auto [keys, exit] : {std::pair{"y<F10>", FormExit::kAccepted},
                            {"y<C-Enter>", FormExit::kAccepted},
                            {"y<Esc>", FormExit::kAbandoned}}) {
    values[0] = false;
    auto form = Build();
    TypeKeys(keys);
    EXPECT_EQ(form->Run(), exit) << keys;
    EXPECT_TRUE(values[0]) << keys;
  }
}

TEST_F(FormTest, AltXQuitsAtOnceWithoutStoringTheFieldOrAskingTheHook) {
  auto form = Build();
  int hooks = 0;
  form->SetPostEditHook([&](EntryForm&) { ++hooks; });
  TypeKeys("y<Down>y<A-X>y");
  EXPECT_EQ(form->Run(), FormExit::kQuit);
  EXPECT_TRUE(values[0]) << "the field left before is stored";
  EXPECT_FALSE(values[1]) << "the one being edited is not";
  EXPECT_EQ(hooks, 1);
  EXPECT_EQ(dos::ReadKey(), (dos::PcKey{'y', 0x15})) << "the keys after it are not read";
}

TEST_F(FormTest, TheLegendShowsWhetherTypingInsertsOrOverwrites) {
  auto form = Build();
  form->SetLegend("Keys  Ins:Insert", "Keys  Ins:Overwrite");
  TypeKeys("");
  form->Run();
  EXPECT_EQ(ScreenText(25, 1, 20), "Keys  Ins:Insert    ");
  TypeKeys("<Ins>");
  form->Run();
  EXPECT_EQ(ScreenText(25, 1, 20), "Keys  Ins:Overwrite ");
  TypeKeys("<Ins>");
  form->Run();
  EXPECT_EQ(ScreenText(25, 1, 20), "Keys  Ins:Insert    ");
}

TEST(FormLegendTest, OnAScreenOf24RowsTheLegendTakesTheLastRow) {
  qeltest::TempMachine machine;
  dos::TheScreen().Reset(24);
  bool value = false;
  EntryForm form(qeltest::kWindow, 19, qeltest::kColours);
  form.SetLegend("Keys");
  form.Add<YesNoField>(1, "X :", FieldPlace{1, 1, 38, 1}, value);
  TypeKeys("");
  form.Run();
  EXPECT_EQ(ScreenText(24, 1, 4), "Keys");
  EXPECT_EQ(dos::TheScreen().At(24, 1).attr, qeltest::kColours.legend);
  form.Erase();
  EXPECT_EQ(ScreenText(24, 1, 4), "    ");
}

TEST_F(FormTest, ThePostEditHookJudgesTheFieldJustLeft) {
  auto form = Build();
  struct Left {
    int field;
    FormCommand command;
    bool stored;
  };
  std::vector<Left> seen;
  form->SetPostEditHook([&](EntryForm& f) {
    int left = f.FieldJustLeft();
    seen.push_back({left, f.PendingCommand(), values[left]});
    if (left == 1 && !values[1]) {  // field 1 must be Y
      f.CancelCommand();
      f.SetNextField(1);
    }
    if (left == 2) {  // field 2 sets field 4 and sends the cursor there
      values[4] = true;
      f.RedrawField(4);
      f.SetNextField(4);
    }
  });
  TypeKeys("y<Enter><F10><Esc><Down>y<Enter>n<Enter>");
  EXPECT_EQ(form->Run(), FormExit::kNoMoreKeys);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].field, 0);
  EXPECT_TRUE(seen[0].stored);  // the text is in the record before the hook runs
  EXPECT_EQ(seen[1].command, FormCommand::kAccept);
  EXPECT_EQ(seen[2].command, FormCommand::kAbandon);
  EXPECT_EQ(seen[3].command, FormCommand::kNextField);  // still field 1: refused thrice
  EXPECT_EQ(seen[3].field, 1);
  EXPECT_EQ(seen[4].field, 1);
  EXPECT_EQ(seen[5].field, 2);
  EXPECT_EQ(form->CurrentField(), 4);
  EXPECT_EQ(ShownAt(4), 23);
  EXPECT_EQ(ScreenText(23, 38, 1), "Y");
}

TEST_F(FormTest, RefusalsGoToTheErrorHookInsteadOfTheBell) {
  qeltest::ToneRecorder tones;
  auto form = Build();
  form->NewFieldOptions().bellOnRefusal = true;
  bool extra = false;
  form->Add<YesNoField>(6, "Extra :", FieldPlace{5, 1, 38, 1}, extra);
  std::vector<uint16_t> codes;
  form->SetErrorHook([&](uint16_t unit, uint16_t code, std::string_view) {
    EXPECT_EQ(unit, kFormUnit);
    codes.push_back(code);
  });
  TypeKeys("x<C-PgDn>x");  // field 0 has no bell on refusal, the added one has
  form->Run();
  EXPECT_EQ(codes, std::vector<uint16_t>{kKeyRefused});
  EXPECT_TRUE(tones.tones.empty());
}

TEST_F(FormTest, DrawsInItsColoursAndErasesBackToWhatWasThere) {
  dos::Screen& screen = dos::TheScreen();
  for (int row = 1; row <= 25; ++row) screen.WriteText(row, 1, std::string(80, '.'), 0x07);
  screen.SetCursor(2, 3);
  screen.SetShape(dos::kHiddenCursor);
  values[1] = true;
  auto form = Build();
  TypeKeys("<Down>");
  form->Run();
  EXPECT_EQ(ScreenText(4, 1, 3), "...");
  EXPECT_EQ(screen.At(7, 1), (dos::Cell{' ', 0x1E}));  // form row 3 is empty
  EXPECT_EQ(ScreenText(5, 1, 10), "Field 0 : ");
  EXPECT_EQ(screen.At(5, 1).attr, 0x17);
  EXPECT_EQ(screen.At(5, 38), (dos::Cell{'N', 0x1E}));
  EXPECT_EQ(screen.At(6, 38), (dos::Cell{'Y', 0x31}));
  EXPECT_EQ(screen.At(6, 39), (dos::Cell{' ', 0x1E}));
  EXPECT_EQ(ScreenText(24, 1, 3), "...");
  EXPECT_EQ(screen.At(25, 1), (dos::Cell{'K', 0x30}));
  EXPECT_EQ(screen.At(25, 80), (dos::Cell{' ', 0x30}));
  EXPECT_FALSE(screen.Shape().Hidden());
  TypeKeys("<Ins>");
  form->Run();
  EXPECT_EQ(screen.Shape(), (dos::CursorShape{0, 7}));  // overwrite shows a block

  form->Erase();
  for (int row : {5, 14, 23, 25}) EXPECT_EQ(ScreenText(row, 1, 80), std::string(80, '.')) << row;
  EXPECT_EQ(screen.At(5, 1).attr, 0x07);
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 3);
  EXPECT_TRUE(screen.Shape().Hidden());
}

TEST(FormStatusTest, AFormThatCannotBeBuiltSaysWhy) {
  {
    qeltest::TempMachine machine(qeltest::WithEnvironment({"QELHEAP=64"}));
    dos::DosString<79> path;
    EntryForm form(kWindow, 19, kColours);
    form.Add<StringField<79>>(1, "Path :", FieldPlace{1, 1, 38, 42}, std::string(79, '!'), path);
    EXPECT_EQ(form.LayOut(), kFormOutOfMemory);
    EXPECT_EQ(form.Run(), FormExit::kAbandoned);
  }
  qeltest::TempMachine machine;
  bool value = false;
  EntryForm outside({1, 5, 80, 26}, 19, kColours);
  outside.Add<YesNoField>(1, "X :", FieldPlace{1, 1, 38, 1}, value);
  EXPECT_EQ(outside.LayOut(), kFormWindowOutside);
  EntryForm low(kWindow, 19, kColours);
  low.Add<YesNoField>(1, "X :", FieldPlace{20, 1, 38, 1}, value);
  EXPECT_EQ(low.LayOut(), kFormFieldOutside);
  EntryForm ready(kWindow, 19, kColours);
  ready.Add<YesNoField>(1, "X :", FieldPlace{19, 1, 38, 1}, value);
  EXPECT_EQ(ready.LayOut(), kFormReady);
}

}  // namespace
}  // namespace qel::forms
