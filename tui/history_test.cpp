/*
 * Checks the store of typed texts by itself, then the drop-down list in a live dialog. The store
 * tests call HistoryStore directly. The fixture tests queue keys and clicks, let pump() deliver
 * them, and then compare the line's text and the global store. That store outlives a single test,
 * so the fixture clears it both before and after each one.
 */
#include "tui/history.h"

#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/dialog.h"
#include "tui/history_store.h"
#include "tui/history_window.h"
#include "tui/input_line.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

using Texts = std::vector<std::string>;

TEST(HistoryStore, MostRecentFirstWithoutDuplicatesPerId) {
  HistoryStore h;
  // The second "alpha" moves the entry to the front instead of adding another, and "" is not
  // stored, which leaves gamma, alpha, beta.
  for (const char* t : {"alpha", "beta", "alpha", "", "gamma"}) h.add(1, t);
  h.add(2, "beta");
  EXPECT_EQ(h.texts(1), (Texts{"gamma", "alpha", "beta"}));
  EXPECT_EQ(h.texts(2), (Texts{"beta"}));
  EXPECT_EQ(h.count(3), 0);
  EXPECT_EQ(h.text(1, 1), "alpha");
  EXPECT_EQ(h.text(1, 3), "");
  EXPECT_EQ(h.text(1, -1), "");
  // An entry costs its length plus 2 bytes: 7 + 6 + 7 for id 1 and 6 for id 2, 26 in all.
  EXPECT_EQ(h.used(), (5 + 2) + (4 + 2) + (5 + 2) + (4 + 2));
}

TEST(HistoryStore, BoundedByDroppingTheOldestOfAnyId) {
  HistoryStore h(20);
  h.add(1, "aaaa");  // 6 bytes each
  h.add(2, "bbbb");
  h.add(1, "cccc");
  h.add(2, "dddd");  // 24 > 20: "aaaa" goes
  EXPECT_EQ(h.texts(1), (Texts{"cccc"}));
  EXPECT_EQ(h.texts(2), (Texts{"dddd", "bbbb"}));
  EXPECT_LE(h.used(), 20u);
  h.add(1, std::string(40, 'x'));  // can never fit: nothing is lost for it
  EXPECT_EQ(h.count(1), 1);
  HistoryStore big;
  // A text over the limit is cut to kHistoryTextMax, not refused.
  big.add(0, std::string(300, 'y'));
  EXPECT_EQ(big.text(0, 0).size(), kHistoryTextMax);
}

// A dialog with one line tied to history id 4 and a second line without a history. The pointers
// are borrowed: the views belong to the dialog, and the dialog to the desktop.
class HistoryTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    HistoryStore::global().clear();
    auto d = std::make_unique<Dialog>(Rect(5, 2, 45, 16), "Find");
    line = d->add<InputLine>(Rect(3, 2, 20, 3), 12);
    history = d->add<History>(Rect(20, 2, 23, 3), line, 4);
    other = d->add<InputLine>(Rect(3, 4, 20, 5), 20);
    d->add<Button>(Rect(26, 10, 36, 12), "O~K~", cmOK, bfDefault);
    line->select();
    // Taken before the move below, which leaves d empty.
    dialog = d.get();
    app->desktop->insert(std::move(d));
    app->flush();
  }
  void TearDown() override {
    HistoryStore::global().clear();
    TuiTest::TearDown();
  }
  Dialog* dialog = nullptr;
  InputLine* line = nullptr;
  InputLine* other = nullptr;
  History* history = nullptr;
};

TEST_F(HistoryTest, TextIsRecordedWhenTheLineIsLeftOrAButtonPressed) {
  screen.pushText("first");
  screen.pushKey(kbTab);
  pump();
  EXPECT_EQ(HistoryStore::global().texts(4), (Texts{"first"}));
  line->setText("second");
  // Sent by hand, since this test presses no button. The new text goes in front of "first".
  Event e = Event::broadcast(cmRecordHistory);
  dialog->handleEvent(e);
  EXPECT_EQ(HistoryStore::global().texts(4), (Texts{"second", "first"}));
  // The other line has no history button: its text goes nowhere.
  EXPECT_EQ(HistoryStore::global().count(0), 0);
}

TEST_F(HistoryTest, DownOpensTheListUnderTheLineAndTheChoiceReplacesTheText) {
  // Added oldest first, so the list shows them in the opposite order.
  for (const char* t : {"oldest", "a text longer than twelve", "newest"}) HistoryStore::global().add(4, t);
  line->setText("typed");
  history->drawView();
  app->flush();
  Point at = history->makeGlobal({0, 0});
  EXPECT_EQ(screen.text(at.x, at.y, 3), "\xDE\x19\xDD");
  std::string first, second;
  screen.pushKey(kbDown);  // opens: "typed" is recorded and the second entry focused
  // Runs in the middle of the queue, while the list is open. The rows are saved here and compared
  // after pump(), when the list has closed.
  screen.pushCall([&] {
    app->flush();
    // The list lies over the line and below it, texts indented by one.
    Point top = line->makeGlobal({0, 0});
    first = screen.text(top.x, top.y, 10);
    second = screen.text(top.x, top.y + 1, 10);
  });
  // The open list holds typed, newest, the long text and oldest. Focus starts on entry 1, so one
  // Down reaches the long text.
  screen.pushKey(kbDown);
  screen.pushKey(kbEnter);
  pump();
  EXPECT_EQ(first, " typed    ");
  EXPECT_EQ(second, " newest   ");
  EXPECT_EQ(line->data, "a text longe");  // cut to the line's 12
  EXPECT_TRUE(line->hasSelection());
  EXPECT_EQ(HistoryStore::global().text(4, 0), "typed");
  EXPECT_TRUE(dialog->current == line);
}

TEST_F(HistoryTest, EscapeOrAClickOutsideLeavesTheTextAlone) {
  HistoryStore::global().add(4, "kept");
  line->setText("mine");
  // The middle one of the button's three cells.
  Point button = history->makeGlobal({1, 0});
  for (bool byClick : {false, true}) {
    screen.pushClick(button.x, button.y);
    if (byClick)
      screen.pushClick(0, 24);
    else
      screen.pushKey(kbEsc);
    pump();
    EXPECT_EQ(line->data, "mine") << byClick;
    EXPECT_EQ(dialog->indexOf(dialog->current), dialog->indexOf(line)) << byClick;
  }
  // The list window is gone from the dialog again.
  for (View* v : dialog->subviews()) EXPECT_EQ(dynamic_cast<HistoryWindow*>(v), nullptr);
}

// Had the list opened, Enter would have put "unused" into the first line, which must stay empty.
TEST_F(HistoryTest, DownInAnotherLineDoesNotOpenTheList) {
  HistoryStore::global().add(4, "unused");
  other->select();
  other->setText("x");
  screen.pushKey(kbDown);
  screen.pushKey(kbEnter);
  pump();
  EXPECT_EQ(line->data, "");
  EXPECT_EQ(other->data, "x");
}

}  // namespace
}  // namespace calvora::tui
