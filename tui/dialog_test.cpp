#include "tui/dialog.h"

#include <cstring>

#include "platform/terminal/key_codes.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/commands.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

// A dialog with one control of each kind, at fixed places (dialog at 10,3
// on the desktop, so screen = dialog + (10, 4)).
class DialogTest : public TuiTest {
 public:
  void SetUp() override {
    TuiTest::SetUp();
    d = std::make_unique<Dialog>(Rect(10, 3, 60, 20), "Every control");
    name = d->add<InputLine>(Rect(12, 2, 32, 3), 30);
    d->add<Label>(Rect(2, 2, 11, 3), "~N~ame", name);
    checks = d->add<CheckBoxes>(Rect(3, 5, 20, 7), std::vector<std::string>{"~B~old", "~I~talic"});
    d->add<Label>(Rect(2, 4, 12, 5), "~S~tyle", checks);
    radios =
        d->add<RadioButtons>(Rect(22, 5, 40, 8), std::vector<std::string>{"~L~eft", "~C~entre", "~R~ight"});
    d->add<Label>(Rect(21, 4, 30, 5), "~A~lign", radios);
    bar = d->add<ScrollBar>(Rect(20, 9, 21, 13));
    list = d->add<ListBox>(Rect(3, 9, 20, 13), 1, bar);
    items = StringList({"one", "two", "three", "four", "five", "six", "seven", "eight"});
    list->newList(&items);
    ok = d->add<Button>(Rect(28, 14, 38, 16), "~O~K", cmOK, bfDefault);
    cancel = d->add<Button>(Rect(39, 14, 49, 16), "Cancel", cmCancel, bfNormal);
  }
  void TearDown() override {
    d.reset();
    TuiTest::TearDown();
  }

  // Runs the dialog modally over the scripted input; returns its command.
  uint16_t exec() { return app->executeDialog(d.get()); }
  // Screen position of a cell of a control, as it will be once the dialog
  // runs on the desktop.
  Point at(View* v, int x, int y) const {
    Point p = v->makeGlobal({x, y});
    return d->owner ? p : p + app->desktop->origin;
  }

  std::unique_ptr<Dialog> d;
  InputLine* name = nullptr;
  CheckBoxes* checks = nullptr;
  RadioButtons* radios = nullptr;
  ScrollBar* bar = nullptr;
  ListBox* list = nullptr;
  StringList items;
  Button* ok = nullptr;
  Button* cancel = nullptr;
};

TEST_F(DialogTest, FirstControlHasTheFocusAndTabCycles) {
  View* seen[7] = {};
  screen.pushCall([&] { seen[0] = d->current; });
  for (int i = 1; i < 7; ++i) {
    screen.pushKey(kbTab);
    screen.pushCall([&, i] { seen[i] = d->current; });
  }
  screen.pushKey(kbShiftTab);
  View* back = nullptr;
  screen.pushCall([&] { back = d->current; });
  screen.pushKey(kbEsc);
  EXPECT_EQ(exec(), cmCancel);
  EXPECT_EQ(seen[0], name);
  EXPECT_EQ(seen[1], checks);
  EXPECT_EQ(seen[2], radios);
  EXPECT_EQ(seen[3], list);  // the scroll bar is not selectable
  EXPECT_EQ(seen[4], ok);
  EXPECT_EQ(seen[5], cancel);
  EXPECT_EQ(seen[6], name);  // wraps
  EXPECT_EQ(back, cancel);
}

TEST_F(DialogTest, EndsWithTheCommandOfItsButtons) {
  struct Case {
    const char* what;
    std::function<void(HeadlessScreen&, DialogTest&)> script;
    uint16_t expected;
  };
  const Case cases[] = {
      {"Enter presses the default button", [](HeadlessScreen& s, DialogTest&) { s.pushKey(kbEnter); }, cmOK},
      {"Esc cancels", [](HeadlessScreen& s, DialogTest&) { s.pushKey(kbEsc); }, cmCancel},
      {"Alt+O is OK's shortcut", [](HeadlessScreen& s, DialogTest&) { s.pushKey(kbAltO); }, cmOK},
      {"click on Cancel",
       [](HeadlessScreen& s, DialogTest& t) {
         Point p = t.at(t.cancel, 3, 0);
         s.pushClick(p.x, p.y);
       },
       cmCancel},
      {"click on the close icon",
       [](HeadlessScreen& s, DialogTest& t) {
         Point p = t.at(t.d.get(), 3, 0);
         s.pushClick(p.x, p.y);
       },
       cmCancel},
      {"Enter on a focused Cancel presses Cancel",
       [](HeadlessScreen& s, DialogTest& t) {
         Point p = t.at(t.cancel, 3, 0);
         s.pushMouse(InputKind::MouseDown, p.x, p.y);
         // Released outside: no press, but Cancel has the focus now.
         s.pushMouse(InputKind::MouseMove, p.x + 20, p.y);
         s.pushMouse(InputKind::MouseUp, p.x + 20, p.y);
         s.pushKey(kbEnter);
       },
       cmCancel},
  };
  for (const Case& c : cases) {
    SetUp();
    c.script(screen, *this);
    EXPECT_EQ(exec(), c.expected) << c.what;
    TearDown();
  }
}

TEST_F(DialogTest, ShortcutsAndLabelsFocusControls) {
  screen.pushKey(kbTab);   // onto the check boxes: letters are no longer text
  screen.pushKey('i');     // Italic by its letter
  screen.pushKey(kbAltR);  // Right by Alt+letter
  screen.pushKey(kbAltN);  // the Name label focuses the input line
  View* afterLabel = nullptr;
  screen.pushCall([&] { afterLabel = d->current; });
  screen.pushText("Ann");  // typed into the line now
  screen.pushKey(kbEnter);
  ASSERT_EQ(exec(), cmOK);
  EXPECT_EQ(checks->value, 2);
  EXPECT_EQ(radios->value, 2);
  EXPECT_EQ(afterLabel, name);
  EXPECT_EQ(name->data, "Ann");
}

TEST_F(DialogTest, ArrowsAndSpaceWorkInClusters) {
  screen.pushKey(kbTab);    // check boxes
  screen.pushKey(kbSpace);  // Bold on
  screen.pushKey(kbDown);
  screen.pushKey(kbSpace);  // Italic on
  screen.pushKey(kbSpace);  // and off
  screen.pushKey(kbTab);    // radio buttons: moving chooses
  screen.pushKey(kbDown);
  screen.pushKey(kbDown);
  screen.pushKey(kbDown);  // wraps to Left
  screen.pushKey(kbUp);    // Right
  screen.pushKey(kbEsc);
  exec();
  EXPECT_EQ(checks->value, 1);
  EXPECT_EQ(radios->value, 2);
  EXPECT_EQ(radios->sel, 2);
}

TEST_F(DialogTest, MouseClicksReachEveryControl) {
  auto click = [&](View* v, int x, int y) {
    Point p = at(v, x, y);
    screen.pushClick(p.x, p.y);
  };
  click(checks, 1, 0);  // Bold
  click(checks, 1, 1);  // Italic
  click(checks, 1, 0);  // Bold off again
  click(radios, 7, 1);  // Centre, on its text
  click(list, 2, 2);    // "three"
  click(name, 1, 0);
  screen.pushText("x");
  // A click on a label focuses its control.
  screen.pushClick(at(d.get(), 23, 4).x, at(d.get(), 23, 4).y);  // "Align"
  View* afterLabel = nullptr;
  screen.pushCall([&] { afterLabel = d->current; });
  click(ok, 2, 0);
  ASSERT_EQ(exec(), cmOK);
  EXPECT_EQ(checks->value, 2);
  EXPECT_EQ(radios->value, 1);
  EXPECT_EQ(list->focused, 2);
  EXPECT_EQ(name->data, "x");
  EXPECT_EQ(afterLabel, radios);
}

TEST_F(DialogTest, ListScrollsWithKeysWheelAndBar) {
  screen.pushClick(at(list, 1, 0).x, at(list, 1, 0).y);
  for (int i = 0; i < 4; ++i) screen.pushKey(kbDown);  // past the last visible row
  int topAfterDown = -1;
  screen.pushCall([&] { topAfterDown = list->topItem; });
  screen.pushKey(kbHome);  // the first item, not the first visible
  int home = -1, homeTop = -1;
  screen.pushCall([&] {
    home = list->focused;
    homeTop = list->topItem;
  });
  screen.pushKey(kbEnd);  // the last item
  int end = -1;
  screen.pushCall([&] { end = list->focused; });
  screen.pushKey(kbHome);
  screen.pushKey(kbCtrlPgDn);
  int lastFocus = -1;
  screen.pushCall([&] { lastFocus = list->focused; });
  // The up arrow of the bar steps back one.
  screen.pushClick(at(bar, 0, 0).x, at(bar, 0, 0).y);
  screen.pushKey(kbEsc);
  exec();
  EXPECT_EQ(topAfterDown, 1);
  EXPECT_EQ(home, 0);
  EXPECT_EQ(homeTop, 0);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(lastFocus, 7);
  EXPECT_EQ(list->focused, 6);
  EXPECT_EQ(bar->value, 6);
  EXPECT_EQ(bar->maxVal, 7);
}

TEST_F(DialogTest, TypedLettersJumpToTheNextItemStartingWithThem) {
  struct Step {
    const char* typed;
    int focused;  // after it
  } steps[] = {{"t", 1}, {"t", 2}, {"T", 1}, {"e", 7}, {"x", 7}, {"o", 0}, {"F", 3}, {"f", 4}};
  screen.pushClick(at(list, 1, 0).x, at(list, 1, 0).y);
  std::vector<int> seen;
  for (const Step& st : steps) {
    screen.pushText(st.typed);
    screen.pushCall([&] { seen.push_back(list->focused); });
  }
  // Switched off, a letter goes on to the dialog (here: no hot key).
  screen.pushCall([&] { list->jumpByLetter = false; });
  screen.pushText("s");
  int off = -1;
  screen.pushCall([&] { off = list->focused; });
  screen.pushKey(kbEsc);
  exec();
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], steps[i].focused) << steps[i].typed;
  EXPECT_EQ(off, 4);
}

TEST_F(DialogTest, DoubleClickInTheListBroadcastsItemSelected) {
  struct Catcher : View {
    Catcher() : View(Rect(0, 0, 1, 1)) { eventMask |= evBroadcast; }
    void handleEvent(Event& e) override {
      if (e.what == evBroadcast && e.message.command == cmListItemSelected) {
        from = e.message.infoPtr;
        clearEvent(e);
      }
    }
    void* from = nullptr;
  };
  auto* catcher = d->add<Catcher>();
  Point p = at(list, 1, 1);
  screen.pushClick(p.x, p.y);
  screen.pushClick(p.x, p.y, true);
  screen.pushKey(kbEsc);
  exec();
  EXPECT_EQ(catcher->from, list);
  EXPECT_EQ(list->focused, 1);
}

TEST_F(DialogTest, DataRecordIsTheControlsInInsertionOrder) {
  // input line 31 bytes, check boxes 2, radio buttons 2, list box pointer + 2.
  ASSERT_EQ(d->dataSize(), 31u + 2 + 2 + kListBoxDataSize);
  std::vector<uint8_t> rec(d->dataSize());
  rec[0] = 3;
  std::memcpy(&rec[1], "Bob", 3);
  rec[31] = 0x01;  // Bold
  rec[33] = 0x02;  // Right
  StringList other({"a", "b", "c"});
  ListSource* src = &other;
  std::memcpy(&rec[35], &src, sizeof src);
  rec[35 + sizeof src] = 2;  // focus "c"
  d->setData(rec.data());
  EXPECT_EQ(name->data, "Bob");
  EXPECT_EQ(checks->value, 1);
  EXPECT_EQ(radios->value, 2);
  EXPECT_EQ(list->list(), &other);
  EXPECT_EQ(list->focused, 2);

  std::vector<uint8_t> out(d->dataSize(), 0xEE);
  d->getData(out.data());
  EXPECT_EQ(out, rec);
}

TEST_F(DialogTest, ExecuteDialogCopiesDataBackUnlessCancelled) {
  std::vector<uint8_t> rec(d->dataSize());
  StringList none;
  ListSource* src = &items;
  std::memcpy(&rec[35], &src, sizeof src);
  screen.pushText("Zed");  // replaces the (empty) text
  screen.pushKey(kbEnter);
  ASSERT_EQ(app->executeDialog(d.get(), rec.data()), cmOK);
  EXPECT_EQ(rec[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&rec[1]), 3), "Zed");

  std::vector<uint8_t> before = rec;
  screen.pushText("Q");
  screen.pushKey(kbEsc);
  EXPECT_EQ(app->executeDialog(d.get(), rec.data()), cmCancel);
  EXPECT_EQ(rec, before);
}

// A control that refuses to let the dialog end with OK until fixed.
struct Picky : InputLine {
  using InputLine::InputLine;
  bool valid(uint16_t c) override { return c == cmCancel || c == cmValid || data == "ok"; }
};

TEST_F(DialogTest, ValidVetoesTheEndingCommand) {
  auto* picky = d->add<Picky>(Rect(12, 3, 32, 4), 10);
  picky->select();
  screen.pushText("no");
  screen.pushKey(kbEnter);  // refused: still running
  bool running = false;
  screen.pushCall([&] { running = d->getState(sfModal); });
  screen.pushKey(kbCtrlY);
  screen.pushText("ok");
  screen.pushKey(kbEnter);
  EXPECT_EQ(exec(), cmOK);
  EXPECT_TRUE(running);
  // Refused OK as the last input: the dialog ends cancelled, not confirmed.
  picky->setText("no");
  screen.pushKey(kbEnter);
  EXPECT_EQ(exec(), cmCancel);
}

TEST_F(DialogTest, ScreenShrunkAndGrownBackLeavesTheDialogWhole) {
  Dialog* dlg = static_cast<Dialog*>(app->desktop->insert(std::unique_ptr<View>(d.release())));
  screen.pushResize(40, 12);
  Rect small;
  screen.pushCall([&] { small = dlg->getBounds(); });
  screen.pushResize(80, 25);
  pump();
  // Moved to stay in view, never shrunk: its controls stay inside its frame;
  // grown back, it is where it was.
  EXPECT_EQ(small, Rect(0, 0, 50, 17));
  EXPECT_EQ(dlg->getBounds(), Rect(10, 3, 60, 20));
  EXPECT_EQ(radios->getBounds(), Rect(22, 5, 40, 8));
  EXPECT_EQ(screen.cells().at(59, 4).ch, 0xBB);
  EXPECT_EQ(screen.cells().at(59, 10).ch, 0xBA);
  EXPECT_EQ(screen.text(32, 9, 9), " (\x07) Left");
}

TEST_F(DialogTest, TooLargeForTheScreenKeepsTheFocusedControlInView) {
  d->options |= ofCentered;
  screen.pushResize(40, 12);
  Rect first, onOk, onName;
  std::string okRow;
  screen.pushCall([&] { first = d->getBounds(); });
  for (int i = 0; i < 4; ++i) screen.pushKey(kbTab);  // to OK, below the bottom edge
  screen.pushCall([&] {
    app->flush();
    onOk = d->getBounds();
    okRow = screen.row(at(ok, 0, 0).y);
  });
  screen.pushKey(kbAltN);
  screen.pushCall([&] { onName = d->getBounds(); });
  screen.pushResize(80, 25);
  Rect back;
  screen.pushCall([&] { back = d->getBounds(); });
  screen.pushKey(kbEsc);
  exec();
  // Top left in view while the focus allows; the OK button's rows on the
  // 10-row desktop when it is focused.
  EXPECT_EQ(first, Rect(0, 0, 50, 17));
  EXPECT_EQ(onOk.a.y + 16, 10);
  EXPECT_EQ(onOk.a.x, 0);
  EXPECT_NE(okRow.find("OK"), std::string::npos) << okRow;
  EXPECT_EQ(onName, Rect(0, 0, 50, 17));
  // Centred again once the screen is large enough.
  EXPECT_EQ(back, Rect(15, 3, 65, 20));
}

TEST_F(DialogTest, DrawsFrameTitleAndControls) {
  app->desktop->insert(std::unique_ptr<View>(d.release()));
  app->flush();
  // Dialog at screen (10,4): active double frame with the title centred.
  EXPECT_EQ(screen.cells().at(10, 4).ch, 0xC9);
  EXPECT_NE(row(4).find(" Every control "), std::string::npos);
  EXPECT_EQ(screen.text(12, 6, 5), "\x10Name");  // marked: its input line has the focus
  EXPECT_EQ(screen.text(13, 9, 10), " [ ] Bold ");
  EXPECT_EQ(screen.text(32, 9, 9), " (\x07) Left");
  EXPECT_EQ(screen.text(14, 13, 3), "one");
  // The shortcut letter of a label has its own colour.
  EXPECT_NE(screen.attr(13, 6), screen.attr(14, 6));
  // The default button stands out from a normal one.
  EXPECT_NE(screen.attr(40, 18), screen.attr(51, 18));
  // The interior is blank in the dialog's colour, not the desktop showing through.
  EXPECT_EQ(screen.cells().at(11, 5).ch, ' ');
  EXPECT_EQ(screen.attr(11, 5), defaultAppPalette(PaletteKind::Color)[31]);
  // The shadow darkens what is behind the dialog.
  EXPECT_EQ(screen.attr(61, 6), 0x08);
}

}  // namespace
}  // namespace calvora::tui
