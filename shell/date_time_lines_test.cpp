/*
 * Checks the validating date and time lines twice: alone, by a table of texts and commands passed
 * straight to valid(), and inside a running dialog driven by queued keys. The table covers the
 * verdict and the text left in the field. The dialog tests cover what the user meets: a refused OK
 * shows the box and moves the focus, and Cancel still closes.
 */
#include "shell/date_time_lines.h"

#include <gtest/gtest.h>

#include "platform/terminal/key_codes.h"
#include "shell/shell_test_support.h"
#include "tui/button.h"
#include "tui/dialog.h"

namespace calvora::shell {
namespace {

struct ValidCase {
  bool date;
  std::string text;
  uint16_t command;
  bool valid;
  std::string after = "";  // the text afterwards; "" for unchanged
};

class DateTimeValid : public ::testing::TestWithParam<ValidCase> {};

// Without an application the box is not shown; the verdict is the same.
TEST_P(DateTimeValid, RefusesTextsThatGiveNoDateOrTime) {
  // The case's flag picks which line class is built; the call goes through the base pointer, so
  // the override of valid() is what runs.
  const ValidCase& c = GetParam();
  std::unique_ptr<tui::InputLine> line;
  if (c.date)
    line = std::make_unique<DateInputLine>(tui::Rect(0, 0, 12, 1), 10);
  else
    line = std::make_unique<TimeInputLine>(tui::Rect(0, 0, 12, 1), 10);
  line->setText(c.text);
  EXPECT_EQ(line->valid(c.command), c.valid);
  // A refused text stays as typed, since the padded form is written back only after it has parsed.
  EXPECT_EQ(line->data, c.after.empty() ? c.text : c.after);
  // An empty field has no characters to select, so the selection is checked only for refused texts
  // that have some.
  if (!c.valid && !c.text.empty()) {
    EXPECT_TRUE(line->hasSelection());
  }
}

// "1/5/1992" is refused because at most two digits are taken per field: "19" is read, "92" is left
// over, and the text goes to the parser as typed. "24:00" fails since hours past 23 are not
// converted.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeValid,
    ::testing::Values(
        ValidCase{false, "25:00 am", tui::cmOK, false}, ValidCase{false, "10:30 am", tui::cmOK, true},
        ValidCase{false, "25:00 am", tui::cmCancel, true}, ValidCase{false, "25:00 am", tui::cmValid, true},
        ValidCase{false, "garbage", tui::cmClose, false}, ValidCase{true, "02/30/92", tui::cmOK, false},
        ValidCase{true, "02/29/92", tui::cmOK, true}, ValidCase{true, "  /  /  ", tui::cmOK, false},
        ValidCase{true, "", tui::cmOK, false}, ValidCase{true, "   ", tui::cmOK, false},
        ValidCase{true, "1/5/92", tui::cmOK, true, "01/05/92"},
        ValidCase{true, " 12/5/26 ", tui::cmOK, true, "12/05/26"},
        ValidCase{true, "1/5/92", tui::cmCancel, true}, ValidCase{true, "1/5/1992", tui::cmOK, false},
        ValidCase{false, "9:00 am", tui::cmOK, true, "09:00 am"},
        ValidCase{false, "9:05pm", tui::cmOK, true, "09:05 pm"}, ValidCase{false, "9:5 pm", tui::cmOK, false},
        ValidCase{false, "13:30 pm", tui::cmOK, false}, ValidCase{true, "02/30/92", tui::cmCancel, true},
        // Without am or pm, the 24-hour clock.
        ValidCase{false, "13:30", tui::cmOK, true, "01:30 pm"}, ValidCase{false, "0:15", tui::cmOK, true, "12:15 am"},
        ValidCase{false, "12:30", tui::cmOK, true, "12:30 pm"}, ValidCase{false, "09:00", tui::cmOK, true, "09:00 am"},
        ValidCase{false, "23:59", tui::cmOK, true, "11:59 pm"}, ValidCase{false, "24:00", tui::cmOK, false}));

class DateDialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    dialog = std::make_unique<tui::Dialog>(tui::Rect(10, 5, 50, 15), "Dates");
    other = dialog->add<tui::InputLine>(tui::Rect(2, 2, 14, 3), 10);
    date = dialog->add<DateInputLine>(tui::Rect(2, 4, 14, 5), 10);
    dialog->add<tui::Button>(tui::Rect(2, 7, 12, 9), " ~O~k ", tui::cmOK, tui::bfNormal);
    dialog->add<tui::Button>(tui::Rect(14, 7, 26, 9), " ~C~ancel ", tui::cmCancel, tui::bfNormal);
    date->setText("02/30/92");
    // The focus starts on the plain line, so finding it on the date line later proves that the
    // refusal moved it.
    other->select();
  }
  // Owns the dialog; the two raw pointers below refer to views inside it and are good only while
  // it lives.
  std::unique_ptr<tui::Dialog> dialog;
  tui::InputLine* other = nullptr;
  DateInputLine* date = nullptr;
};

TEST_F(DateDialogTest, OkWithABadDateShowsTheBoxAndKeepsTheDialogOpen) {
  bool box = false, focused = false, selected = false;
  // Everything is queued before executeDialog, which returns only once the dialog has ended; the
  // queued calls look at the state between two keys.
  screen.pushKey(kbAltO);
  screen.pushCall([&] {
    app->flush();
    box = screen.find("Entry is not a valid Date");
  });
  screen.pushKey(kbEnter);  // closes the box
  screen.pushCall([&] {
    focused = dialog->current == date;
    // "02/30/92" has eight characters, so 0 to 8 is the whole text.
    selected = date->selStart == 0 && date->selEnd == 8;
  });
  screen.pushText("02/29/92");  // replaces the selected text
  screen.pushKey(kbAltO);
  EXPECT_EQ(app->executeDialog(dialog.get()), tui::cmOK);
  EXPECT_TRUE(box);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(selected);
  EXPECT_EQ(date->data, "02/29/92");
}

TEST_F(DateDialogTest, CancelClosesDespiteABadField) {
  screen.pushKey(kbEsc);
  EXPECT_EQ(app->executeDialog(dialog.get()), tui::cmCancel);
  EXPECT_EQ(date->data, "02/30/92");
}

}  // namespace
}  // namespace calvora::shell
