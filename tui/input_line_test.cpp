/*
 * Drives an InputLine inside a dialog with queued keys and mouse events, then compares its text,
 * cursor, selection and screen cells. Each test starts with a new dialog whose first line is
 * selected; pump() has to run before the effects of queued input can be checked. Only the data
 * record test calls the line's methods without any input.
 */
#include "tui/input_line.h"

#include <cstring>

#include "platform/terminal/input_event.h"
#include "platform/terminal/key_codes.h"
#include "tui/dialog.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

// An input line 12 columns wide (10 shown) at screen (10, 3) in a dialog:
// its text starts at column 11.
class InputLineTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    // The desktop owns the dialog from here on; d is the pointer that insert() hands back.
    d = static_cast<Dialog*>(app->desktop->insert(std::make_unique<Dialog>(Rect(0, 0, 40, 8), "I")));
    line = d->add<InputLine>(Rect(10, 2, 22, 3), 20);
    other = d->add<InputLine>(Rect(10, 4, 22, 5), 20);
    line->select();
  }
  // shift defaults to 0, so that a plain key can be written as {kbHome} in the table.
  struct Key {
    uint16_t code;
    uint8_t shift = 0;
  };
  Dialog* d = nullptr;
  InputLine* line = nullptr;
  InputLine* other = nullptr;
};

// One Shift bit is enough, as editKey() accepts either.
constexpr uint8_t kShift = kShiftLeft;

TEST_F(InputLineTest, EditingKeys) {
  struct Case {
    const char* what;
    const char* start;
    std::vector<Key> keys;
    const char* text;
    int cursor;
  };
  const Case cases[] = {
      {"typing inserts", "", {{'a'}, {'b'}, {'c'}}, "abc", 3},
      {"typing over the selected text replaces it", "old", {{'n'}}, "n", 1},
      {"Home then insert", "bc", {{kbHome}, {'a'}}, "abc", 1},
      {"Backspace and Del", "abcd", {{kbEnd}, {kbBack}, {kbHome}, {kbDel}}, "bc", 0},
      {"Ins switches to overwrite", "abcd", {{kbHome}, {kbIns}, {'X'}, {'Y'}}, "XYcd", 2},
      {"overwrite at the end appends", "ab", {{kbEnd}, {kbIns}, {'c'}}, "abc", 3},
      {"Shift+Left selects, a key replaces",
       "abcd",
       {{kbEnd}, {kbLeft, kShift}, {kbLeft, kShift}, {'Z'}},
       "abZ",
       3},
      {"Shift+Home selects to the start", "abcd", {{kbLeft}, {kbHome, kShift}, {kbDel}}, "d", 0},
      {"Ctrl+Y clears", "abc", {{kbCtrlY}}, "", 0},
      {"Ctrl+Left and Ctrl+Right by words",
       "one two three",
       {{kbCtrlLeft}, {kbCtrlLeft}, {'_'}},
       "one _two three",
       5},
      {"the maximum length holds", "12345678901234567890", {{kbEnd}, {'x'}}, "12345678901234567890", 20},
      {"Backspace at the start does nothing", "ab", {{kbHome}, {kbBack}}, "ab", 0},
  };
  for (const Case& c : cases) {
    line->setText(c.start);
    // Puts the line in the state it has on being entered: all selected, cursor at the end. That is
    // why typing "n" over "old" leaves just "n".
    line->selectAll(true);
    for (const Key& k : c.keys) screen.pushKey(k.code, k.shift);
    pump();
    EXPECT_EQ(line->data, c.text) << c.what;
    EXPECT_EQ(line->curPos, c.cursor) << c.what;
  }
}

TEST_F(InputLineTest, ScrollsHorizontallyAndShowsArrows) {
  screen.pushText("abcdefghijklmno");
  pump();
  // 10 columns show "fghijklmno" with the cursor after it; a left arrow marks hidden text.
  EXPECT_EQ(screen.text(10, 3, 12), "\x11ghijklmno  ");
  // 15 characters put the cursor at 15, and 15 - 12 + 3 = 6. The cursor takes the tenth text cell,
  // so nine letters are shown.
  EXPECT_EQ(line->firstPos, 6);
  // Text starts at screen column 11, so the cursor stands at 20.
  EXPECT_EQ(screen.cursorX(), 11 + 15 - 6);
  EXPECT_TRUE(screen.cursorVisible());
  screen.pushKey(kbHome);
  pump();
  // Back at the start, the left arrow is gone and the last column marks the five letters hidden on
  // the right.
  EXPECT_EQ(screen.text(10, 3, 12), " abcdefghij\x10");
  EXPECT_EQ(screen.cursorX(), 11);
}

TEST_F(InputLineTest, MouseSetsTheCursorDragsASelectionAndDoubleClickSelectsAll) {
  line->setText("hello world");
  screen.pushKey(kbHome);
  // Screen column 14 is offset 14 - 11 = 3.
  screen.pushClick(14, 3);  // between "hel" and "lo"
  pump();
  EXPECT_EQ(line->curPos, 3);
  EXPECT_FALSE(line->hasSelection());
  // From column 11 to 16 is offset 0 to 5, which selects "hello".
  screen.pushMouse(InputKind::MouseDown, 11, 3);
  screen.pushMouse(InputKind::MouseMove, 16, 3);
  screen.pushMouse(InputKind::MouseUp, 16, 3);
  pump();
  EXPECT_EQ(line->selStart, 0);
  EXPECT_EQ(line->selEnd, 5);
  screen.pushClick(14, 3);
  // The third argument marks this click as a double click; 11 is the length of the whole text.
  screen.pushClick(14, 3, true);
  pump();
  EXPECT_EQ(line->selStart, 0);
  EXPECT_EQ(line->selEnd, 11);
}

TEST_F(InputLineTest, TabSelectsAllOfTheNextLine) {
  // "keep" must vanish as soon as "new" is typed, since Tab selects all of it.
  other->setText("keep");
  screen.pushKey(kbTab);
  screen.pushText("new");
  pump();
  EXPECT_EQ(other->data, "new");
}

TEST_F(InputLineTest, DataRecordIsLengthByteAndMaxLenBytes) {
  ASSERT_EQ(line->dataSize(), 21u);
  uint8_t rec[21];
  // Filled with a value other than zero, so that the loop below proves getData() cleared the
  // unused bytes.
  std::memset(rec, 0xEE, sizeof rec);
  line->setText("abc");
  line->getData(rec);
  EXPECT_EQ(rec[0], 3);
  EXPECT_EQ(std::memcmp(rec + 1, "abc", 3), 0);
  for (int i = 4; i < 21; ++i) EXPECT_EQ(rec[i], 0) << i;
  // A length byte past the maximum is cut to it.
  uint8_t bad[21] = {200, 'x', 'y'};
  line->setData(bad);
  // The zero bytes after "xy" count as text here, because the length byte, cut to 20, decides the
  // size.
  EXPECT_EQ(line->data.size(), 20u);
  EXPECT_EQ(line->data.substr(0, 2), "xy");
}

}  // namespace
}  // namespace calvora::tui
