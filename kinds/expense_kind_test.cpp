#include "kinds/expense_kind.h"

#include "kinds/kind_test_fixture.h"
#include "records/project_record.h"
#include "shell/pick_list.h"
#include "tui/input_line.h"
#include "tui/radio_buttons.h"

namespace calvora::kinds {
namespace {

using namespace std::string_literals;

using ExpenseTest = testing::KindTest;

TEST(ExpenseAmount, ShownWithTwoDecimals) {
  EXPECT_EQ(AmountField(12.5), "       12.50");
  EXPECT_EQ(AmountField(0), "        0.00");
  // The full text "123456789012.00" has 15 characters, so the cut takes just the decimals here.
  EXPECT_EQ(AmountField(123456789012.0), "123456789012");  // the first 12
  ExpenseRecord r = ExpenseRecord::Blank("S");
  r.SetNote("Taxi");
  ASSERT_TRUE(r.SetAmount(12.5));
  // At width 30 the note fills 21 columns, "Taxi" and 17 blanks, and the amount 6.
  EXPECT_EQ(ExpenseLine(r, 30), "Taxi" + std::string(17, ' ') + " 12.50");
  ASSERT_TRUE(r.SetAmount(1234.5));
  EXPECT_EQ(ExpenseLine(r, 30).substr(21), "1234.50");
  // Width 20 leaves 11 columns for the note; the 7 characters of the amount fit in the other 9, so
  // nothing is cut.
  EXPECT_EQ(ExpenseLine(r, 20), "Taxi" + std::string(7, ' ') + "1234.50"s.substr(0, 9));
}

// Refused texts and blank both read as 0 here; the tests of IsAmountText below tell them apart.
TEST(ExpenseAmount, OnlyADecimalNumberIsRead) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"12.50", 12.5}, {"   7", 7},      {"-3.5e2", -350}, {"+.5", 0.5}, {"12.", 12},
      {"12,50", 0},    {"12.50 ", 12.5}, {"", 0},          {"abc", 0},   {".", 0},
      {"1e", 0},       {"1e+", 0},       {"--1", 0},       {"1e999", 0}, {"0x10", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(AmountOfField(c.text), c.value) << c.text;
}

TEST(ExpenseAmount, ThousandsSeparatorsAreTakenBetweenGroupsOfThree) {
  struct Case {
    const char* text;
    double value;
    // Needed beside `value`, since a 0 alone does not show that the text was refused.
    bool ok;
  };
  // The bad texts break different rules: a last group that is too short ("1,000,00") or too long
  // ("1,2345"), a first group over three digits, a comma after the point, an empty group.
  const Case cases[] = {
      {"1,200.00", 1200, true},       {" 12,345,678 ", 12345678, true}, {"-1,000", -1000, true},
      {"999,999.5", 999999.5, true},  {"12,50", 0, false},              {"1,2345", 0, false},
      {",100", 0, false},             {"1000,000", 0, false},           {"1,000,00", 0, false},
      {"1.000,50", 0, false},         {"1,000e2", 100000, true},        {"1,,000", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(AmountOfField(c.text), c.value) << c.text;
    EXPECT_EQ(IsAmountText(c.text), c.ok) << c.text;
  }
}

TEST(ExpenseAmount, TheEditorAcceptsOnlyBlankOrANumberItCanHold) {
  // Blanks alone are trimmed to nothing and count as blank, not as a bad number.
  for (const char* ok : {"", "   ", "12.50", " 12.50 ", "-3.5e2"}) EXPECT_TRUE(IsAmountText(ok)) << ok;
  for (const char* bad : {"12,50", "abc", "1e", "1e999", "0x10", "12.50 x"})
    EXPECT_FALSE(IsAmountText(bad)) << bad;
}

TEST_F(ExpenseTest, EveryOfferedCategoryIsStoredAsItsValue) {
  for (uint16_t category = 0; category < kOfferedCategories; ++category) {
    ExpenseList list;
    Answer([category] {
      Control<tui::InputLine>(1)->setText(" 19.99");
      Control<tui::RadioButtons>(0)->value = category;
      // Choice 1 is No, the opposite of the default, so the check of Billable below proves that
      // the button was read.
      Control<tui::RadioButtons>(1)->value = 1;
    });
    ASSERT_NE(list.NewItem(tui::Point(1, 1)), nullptr);
  }
  std::vector<ExpenseRecord> stored = Records<ExpenseRecord>(TableId::Expense);
  ASSERT_EQ(stored.size(), 8u);
  std::vector<int> categories;
  for (const ExpenseRecord& r : stored) {
    categories.push_back(r.Category());
    // Compared with a tolerance because 19.99 has no exact binary form and the 6-byte real keeps
    // fewer digits than a double.
    EXPECT_NEAR(r.Amount(), 19.99, 1e-9);
    EXPECT_FALSE(r.Billable());
  }
  // Also relies on the records coming back in the order they were made.
  EXPECT_EQ(categories, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_STREQ(ExpenseCategoryName(1), "Miscellaneous");
  ExpectSound(TableId::Expense);
}

TEST_F(ExpenseTest, TheCategoryTheDialogDoesNotOfferSurvivesAnEdit) {
  ExpenseRecord r = ExpenseRecord::Blank("CMP1");
  // The list loads only the working date's expenses, so this must be that day for the count below
  // to be 1.
  r.SetDate(DayNumberOf(15, 1, 1992));
  ASSERT_TRUE(r.SetAmount(1234.5));
  // The dialog has no button for 8; only the note is changed, so the category must come back as it
  // went in.
  r.SetCategory(8);
  r.SetNote("Imported");
  Store(TableId::Expense, r);
  ExpenseList list;
  list.LoadItems();
  ASSERT_EQ(list.count(), 1);
  // At width 40 the note takes 31 columns, so the amount starts at 31.
  EXPECT_EQ(list.ItemText(list.at(0), 40).substr(31), "1234.50");
  std::string amount;
  Answer([&] {
    amount = Control<tui::InputLine>(1)->data;
    Control<tui::InputLine>(2)->setText("Imported, checked");
  });
  list.EditItem(tui::Point(1, 1), list.at(0));
  EXPECT_EQ(amount, "     1234.50");
  std::vector<ExpenseRecord> stored = Records<ExpenseRecord>(TableId::Expense);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Category(), 8);
  EXPECT_EQ(stored[0].Note(), "Imported, checked");
  EXPECT_DOUBLE_EQ(stored[0].Amount(), 1234.5);
}

// Untouched, an expense keeps its date's century and its amount's digits
// beyond the two the field shows.
TEST_F(ExpenseTest, AnUntouchedEditGivesBackTheStoredDateAndAmount) {
  ExpenseRecord r = ExpenseRecord::Blank("CMP1");
  // The field shows only two digits of the year, so the century can come only from the stored
  // date.
  r.SetDate(DayNumberOf(15, 1, 1930));
  ASSERT_TRUE(r.SetAmount(12.345));
  Store(TableId::Expense, r);
  // Without this the list would load another day and not find the record.
  shell::SetWorkingDate(DayNumberOf(15, 1, 1930));
  ExpenseList list;
  list.LoadItems();
  ASSERT_EQ(list.count(), 1);
  AnswerOk();
  list.EditItem(tui::Point(1, 1), list.at(0));
  std::vector<ExpenseRecord> stored = Records<ExpenseRecord>(TableId::Expense);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Date(), DayNumberOf(15, 1, 1930));
  // Compared with what the record held, not with 12.345, which the 6-byte real may have rounded.
  EXPECT_DOUBLE_EQ(stored[0].Amount(), r.Amount());
}

// "12,50" is no amount: Ok shows the box and keeps the editor open, the
// amount is typed again and then kept; a new expense shows 0.00.
TEST_F(ExpenseTest, AnUnreadableAmountIsRefusedUntilCorrected) {
  ExpenseList list;
  std::string shown;
  bool box = false;
  // The queued steps are used in order: fill in and press Ok, look at the box, close it, correct
  // the amount and press Ok again. Moving one of them would send it to the wrong dialog.
  Answer([&] {
    shown = Control<tui::InputLine>(1)->data;
    Control<tui::InputLine>(1)->setText("12,50");
    Control<tui::InputLine>(2)->setText("Parking");
  });
  screen.pushCall([&] {
    // Brings the screen up to date before the box's text is searched for.
    app->flush();
    box = screen.find(std::string(kBadAmountText));
  });
  screen.pushKey(kbEnter);  // closes the box
  // Only the amount is typed again; the "Parking" found below shows that the refusal kept the
  // other fields.
  Answer([&] { Control<tui::InputLine>(1)->setText("12.50 "); });
  std::unique_ptr<tui::Object> made = list.NewItem(tui::Point(1, 1));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(shown, "        0.00");
  EXPECT_TRUE(box);
  std::vector<ExpenseRecord> stored = Records<ExpenseRecord>(TableId::Expense);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Amount(), 12.5);
  EXPECT_EQ(stored[0].Note(), "Parking");
  EXPECT_TRUE(stored[0].Billable());
  EXPECT_EQ(stored[0].Category(), 0);
}

// After the refusal the amount field has the focus, its text selected, so
// retyping replaces it (the focus was left in the Type buttons).
TEST_F(ExpenseTest, TheRefusedAmountIsFocusedAndSelected) {
  ExpenseList list;
  Answer([&] { Control<tui::InputLine>(1)->setText("12,50"); });
  screen.pushKey(kbEnter);  // closes the box
  bool focused = false, selected = false;
  // Runs once the box is closed, because the editor selects the text only after messageBox
  // returns.
  screen.pushCall([&] {
    tui::InputLine* amount = Control<tui::InputLine>(1);
    focused = TopDialog()->current == amount;
    selected = amount->selStart == 0 && amount->selEnd == static_cast<int>(amount->data.size());
  });
  // Typed as keys, not set with setText, so the 1250 below comes out only if the refused text is
  // really replaced.
  screen.pushText("1,250.00");  // replaces the selected text
  AnswerOk();
  std::unique_ptr<tui::Object> made = list.NewItem(tui::Point(1, 1));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(selected);
  std::vector<ExpenseRecord> stored = Records<ExpenseRecord>(TableId::Expense);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_DOUBLE_EQ(stored[0].Amount(), 1250);
}

// With projects the list's first one is chosen in a new expense, which is enough of a change to
// store it; without any, an untouched expense gives null.
TEST_F(ExpenseTest, UntouchedNewExpenseKeepsTheFirstProjectWhenThereAreProjects) {
  ProjectRecord p;
  p.SetCode("ZED");
  Store(TableId::Projects, p);
  // Stored after ZED yet expected as the first choice, so the pick list does not follow the order
  // of storing.
  p.SetCode("ABLE");
  Store(TableId::Projects, p);
  ExpenseList list;
  AnswerOk();
  ASSERT_NE(list.NewItem(tui::Point(1, 1)), nullptr);
  std::vector<ExpenseRecord> stored = Records<ExpenseRecord>(TableId::Expense);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Project(), "ABLE");
  // Without projects an untouched new expense is no change: nothing stays.
  ExpenseList empty_list;
  {
    // The block closes the frame before the editor is run again.
    TableFrame f(TableId::Projects);
    // `p` still holds ABLE from above, so that project goes first; the code is then set back to
    // remove ZED.
    ASSERT_TRUE(RemoveWithKeys(f.handle(), TableId::Projects, p.bytes()).ok());
    p.SetCode("ZED");
    ASSERT_TRUE(RemoveWithKeys(f.handle(), TableId::Projects, p.bytes()).ok());
  }
  AnswerOk();
  EXPECT_EQ(empty_list.NewItem(tui::Point(1, 1)), nullptr);
  // The one record is left from the first half of the test.
  EXPECT_EQ(Records<ExpenseRecord>(TableId::Expense).size(), 1u);
}

}  // namespace
}  // namespace calvora::kinds
