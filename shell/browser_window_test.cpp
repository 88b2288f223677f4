/*
 * Builds browser windows over in-memory text lists and checks their layout, commands, type-ahead,
 * stored form and resizing. Some tests pass an event straight to handleEvent; others queue keys,
 * clicks and callbacks on the screen and then run pump() or a modal dialog, so input has to be
 * queued before the call that consumes it. A window inserted into the desktop belongs to it and
 * the test keeps a plain pointer, valid until the window closes. One that stays in its unique_ptr
 * without being run has no owner, so OK and Cancel record their result without closing it.
 */
#include "shell/browser_window.h"

#include <gtest/gtest.h>

#include "platform/terminal/key_codes.h"
#include "shell/commands.h"
#include "shell/shell_test_support.h"
#include "tui/button.h"
#include "tui/label.h"
#include "tui/scroll_bar.h"

namespace calvora::shell {
namespace {

using tui::Point;
using tui::Rect;

// The title is compared exactly, with its tildes and blanks. Returns nullptr when no button
// matches; the geometry test relies on this to tell that an option left its button out.
tui::Button* ButtonOf(const BrowserWindow& w, const std::string& title) {
  for (tui::View* v : w.subviews()) {
    auto* b = dynamic_cast<tui::Button*>(v);
    if (b && b->title == title) return b;
  }
  return nullptr;
}

// The default bounds of 10 x 5 lie below the least size set-up allows (16 x 10), so unless a test
// passes larger ones the size comes from the list width and the options. An empty heading builds
// no label, even with boHeading set.
std::unique_ptr<BrowserWindow> Browser(std::vector<std::string> texts, uint8_t opts,
                                       Rect bounds = Rect(0, 0, 10, 5), std::string heading = "") {
  return std::make_unique<BrowserWindow>(
      bounds, "Test", opts, std::make_unique<TextRecordList>(std::move(texts)), std::move(heading));
}

// The cast is unchecked: it holds only for windows whose list is a TextRecordList or derived from
// it. The windows made by Searcher hold a TextSortedList and are cast to that where needed.
TextRecordList& ListOf(BrowserWindow& w) { return *static_cast<TextRecordList*>(w.list()); }

// One row of the geometry table: the first three fields are what the window is built from, the
// last two what set-up must make of them.
struct GeometryCase {
  int text_length;  // the longest line
  uint8_t options;
  Rect bounds;
  Point size;  // after set-up
  int list_width;
};

class BrowserGeometry : public ShellTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(BrowserGeometry, SetUpWidensAndPlacesTheControls) {
  const GeometryCase& c = GetParam();
  // A single line of the given length is also the longest one, which is what the list width is
  // taken from. A length of 0 gives one empty line.
  auto w = Browser({std::string(c.text_length, 'x')}, c.options, c.bounds);
  EXPECT_EQ(w->size, c.size);
  EXPECT_EQ(w->list_width, c.list_width);
  // Set-up takes boHeading out of the options it keeps; from then on only search_row and
  // search_column, checked next, tell that there is a heading line.
  EXPECT_EQ(w->options, c.options & ~boHeading);
  int W = w->size.x, H = w->size.y, sr = (c.options & boHeading) ? 1 : 0;
  EXPECT_EQ(w->search_row, sr);
  EXPECT_EQ(w->search_column, sr);
  // A heading pushes the list down one line. For the 38 x 11 window with a heading this is Rect(1,
  // 3, 21, 7): 20 cells wide, four lines high, with the scroll bar in column 21.
  EXPECT_EQ(w->list_box->getBounds(), Rect(1, sr + 2, W - 17, H - 4));
  ASSERT_NE(w->list_box->vScrollBar, nullptr);
  EXPECT_EQ(w->list_box->vScrollBar->getBounds(), Rect(W - 17, sr + 2, W - 16, H - 4));
  EXPECT_EQ(ButtonOf(*w, kDesktopOkTitle)->getBounds(), Rect(1, H - 3, 9, H - 1));
  EXPECT_EQ(ButtonOf(*w, " ~C~ancel ")->getBounds(), Rect(10, H - 3, 22, H - 1));
  tui::Button* add = ButtonOf(*w, " ~A~dd ");
  tui::Button* edit = ButtonOf(*w, " ~E~dit ");
  tui::Button* del = ButtonOf(*w, " ~D~elete ");
  EXPECT_EQ(add != nullptr, (c.options & boAdd) != 0);
  EXPECT_EQ(edit != nullptr, (c.options & boEdit) != 0);
  EXPECT_EQ(del != nullptr, (c.options & boDelete) != 0);
  if (add) {
    EXPECT_EQ(add->getBounds(), Rect(W - 11, 2, W - 2, 4));
  }
  if (edit) {
    EXPECT_EQ(edit->getBounds(), Rect(W - 12, 4, W - 2, 6));
  }
  if (del) {
    EXPECT_EQ(del->getBounds(), Rect(W - 14, 6, W - 2, 8));
  }
  // The buttons are added before the list box, so the focus is on the list only because BuildList
  // selects it as its last step.
  EXPECT_EQ(w->current, w->list_box);
}

// Leaves out boConfirmDelete, so a delete with these options runs at once and needs no queued
// answer.
constexpr uint8_t kAll = boAdd | boEdit | boDelete;

// Each expected width is the list width plus 18 with a button or 5 without, unless the bounds are
// already wider. The first row: 9 is below 10 and becomes 11, and 11 + 18 = 29. The last row: the
// left edge at 60 plus 30 would pass the desktop's 80 columns, so the list gets 80 - 60 = 20 and
// the window 20 + 18 = 38.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserGeometry,
    ::testing::Values(GeometryCase{9, kAll, Rect(0, 0, 10, 5), Point(29, 10), 11},   // 9 becomes 11
                      GeometryCase{10, kAll, Rect(0, 0, 10, 5), Point(28, 10), 10},  // 10 stays
                      GeometryCase{0, kAll, Rect(0, 0, 10, 5), Point(29, 10), 11},   // empty list
                      GeometryCase{9, 0, Rect(0, 0, 10, 5), Point(16, 10), 11},      // no buttons: + 5
                      GeometryCase{12, boDelete, Rect(3, 2, 20, 4), Point(30, 10),
                                   12},  // one button is enough
                      GeometryCase{20, kAll | boHeading, Rect(0, 0, 10, 5), Point(38, 11), 20},
                      GeometryCase{20, kAll, Rect(0, 0, 60, 20), Point(60, 20), 20},    // larger stays
                      GeometryCase{30, kAll, Rect(60, 0, 70, 5), Point(38, 10), 20}));  // kept on the desktop

TEST_F(ShellTest, ButtonsFollowTheRightEdgeAndOkTheBottom) {
  auto w = Browser({"a"}, kAll);
  // The window starts at 29 x 10 and becomes 34 x 13. The controls move by their grow modes alone,
  // since set-up does not run again; Add, for example, goes from x 18..27 to 23..32. The list box
  // keeps its top left corner and stretches.
  w->changeBounds(Rect(0, 0, w->size.x + 5, w->size.y + 3));
  int W = w->size.x, H = w->size.y;
  EXPECT_EQ(ButtonOf(*w, " ~A~dd ")->getBounds(), Rect(W - 11, 2, W - 2, 4));
  EXPECT_EQ(ButtonOf(*w, kDesktopOkTitle)->getBounds(), Rect(1, H - 3, 9, H - 1));
  EXPECT_EQ(w->list_box->getBounds(), Rect(1, 2, W - 17, H - 4));
}

TEST_F(ShellTest, HeadingLabelSitsAboveTheListAndLinksToIt) {
  auto w = Browser({"a"}, kAll | boHeading, Rect(0, 0, 10, 5), "~C~odes");
  tui::Label* label = nullptr;
  for (tui::View* v : w->subviews())
    if (auto* l = dynamic_cast<tui::Label*>(v)) label = l;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getBounds(), Rect(1, 2, 1 + 5 + 2, 3));
  EXPECT_EQ(label->link, w->list_box);
}

// One row of the delete table: the list and focus before, the options and the key that answers,
// then the list and focus expected after.
struct DeleteCase {
  std::vector<std::string> texts;
  int focus;
  uint8_t options;
  uint16_t answer_key;  // typed at the confirmation box (0: none shown)
  std::vector<std::string> left;
  int focus_after;
};

class BrowserDelete : public ShellTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(BrowserDelete, RemovesTheFocusedItemAndRefocuses) {
  const DeleteCase& c = GetParam();
  auto owned = Browser(c.texts, c.options);
  BrowserWindow* w = static_cast<BrowserWindow*>(app->desktop->insert(std::move(owned)));
  w->ShowList(c.focus);
  bool prompt_seen = false;
  std::string prompt = "Delete: " + c.texts[static_cast<size_t>(c.focus)];
  // The question runs its own event loop inside handleEvent, so the callback and the answer must
  // already be queued, in this order: the callback looks at the screen while the box is open, then
  // the key closes it. The flush brings the drawn box onto the screen before it is searched.
  if (c.answer_key) {
    screen.pushCall([&] {
      app->flush();
      prompt_seen = screen.find(prompt);
    });
    screen.pushKey(c.answer_key);
  }
  tui::Event e = tui::Event::command(cmBrowseDelete);
  w->handleEvent(e);
  // Checks both ways: the question appeared when a key was given, and none was seen when the
  // options do not ask for one.
  EXPECT_EQ(prompt_seen, c.answer_key != 0);
  EXPECT_EQ(ListOf(*w).Texts(), c.left);
  EXPECT_EQ(w->FocusedIndex(), c.focus_after);
}

constexpr uint8_t kConfirm = kAll | boConfirmDelete;

// The focus after a delete is the smaller of the old index and the new last index: deleting index
// 2 of three leaves two items, so min(2, 1) = 1. Any answer other than Yes returns before the list
// is touched, which is why Esc acts like No.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserDelete,
    ::testing::Values(DeleteCase{{"a", "b", "c"}, 2, kAll, 0, {"a", "b"}, 1},       // last: new last
                      DeleteCase{{"a", "b", "c"}, 1, kAll, 0, {"a", "c"}, 1},       // same index
                      DeleteCase{{"a"}, 0, kAll, 0, {}, 0},                         // only item
                      DeleteCase{{"a", "b"}, 1, kConfirm, kbAltY, {"a"}, 0},        // Yes
                      DeleteCase{{"a", "b"}, 1, kConfirm, kbAltN, {"a", "b"}, 1},   // No
                      DeleteCase{{"a", "b"}, 0, kConfirm, kbEsc, {"a", "b"}, 0}));  // box closed

// A window whose list was empty when it was built (as every record window
// from the resource file) keeps the least list width, 11; its question
// shows the line as the list box shows it, not its first 11 characters.
TEST_F(ShellTest, TheDeleteQuestionShowsTheLineAsTheListShowsIt) {
  auto owned = std::make_unique<BrowserWindow>(Rect(0, 0, 70, 14), "Day", kConfirm,
                                               std::make_unique<TextRecordList>(), "");
  ASSERT_EQ(owned->list_width, 11);
  // Inserted straight into the list after construction, so list_width stays at 11. The ShowList
  // below hands the list over again, so that the list box takes account of the new item.
  ListOf(*owned).insert(std::make_unique<tui::TextItem>("10:00 am Audit of the launch pad"));
  BrowserWindow* w = static_cast<BrowserWindow*>(app->desktop->insert(std::move(owned)));
  w->ShowList(0);
  std::string box;
  screen.pushCall([&] {
    app->flush();
    for (int y = 0; y < screen.height(); ++y) box += screen.row(y) + "\n";
  });
  screen.pushKey(kbAltN);
  tui::Event e = tui::Event::command(cmBrowseDelete);
  w->handleEvent(e);
  // The window is 70 wide, so the list box has 52 cells and the question asks for max(11, 51) = 51
  // characters. The line has 32 and must therefore appear whole.
  EXPECT_NE(box.find("Audit of the launch pad"), std::string::npos) << box;
  EXPECT_EQ(box.find("Delete: 10:00 am Au\n"), std::string::npos) << box;
}

// One click on a line of a window behind another brings the window forward
// and focuses that line (it only brought the window forward, and a Del
// right after removed another line).
TEST_F(ShellTest, OneClickOnAnInactiveWindowsLineSelectsBoth) {
  // The two windows lie side by side, columns 0 to 39 and 42 to 78, so the click lands on the back
  // one without anything covering it.
  auto* back = static_cast<BrowserWindow*>(
      app->desktop->insert(Browser({"a", "b", "c", "d"}, kAll, Rect(0, 0, 40, 14))));
  auto* front = static_cast<BrowserWindow*>(
      app->desktop->insert(Browser({"x"}, kAll, Rect(42, 0, 79, 14))));
  front->select();
  ASSERT_FALSE(back->getState(tui::sfSelected));
  Point line = back->list_box->makeGlobal(Point(2, 2));  // the third line
  screen.pushClick(line.x, line.y);
  pump();
  EXPECT_TRUE(back->getState(tui::sfSelected));
  EXPECT_EQ(back->FocusedIndex(), 2);
  // BrowserWindow::options hides the field of the same name in tui::View. The first-click flag
  // goes into the view's field, so the browser's own bits must come out unchanged.
  EXPECT_EQ(back->options, kAll) << "the browser's own options are untouched";
}

// No answer is queued although the options ask for confirmation: the check for an empty list has
// to return before any question opens.
TEST_F(ShellTest, DeleteAndEditOnAnEmptyListDoNothing) {
  auto w = Browser({}, kConfirm);
  tui::Event del = tui::Event::command(cmBrowseDelete);
  w->handleEvent(del);
  tui::Event edit = tui::Event::command(cmBrowseEdit);
  w->handleEvent(edit);
  EXPECT_TRUE(ListOf(*w).edited.empty());
  EXPECT_EQ(w->list()->count(), 0);
}

TEST_F(ShellTest, AddInsertsAtTheFocusedPositionAndFocusesIt) {
  // The window sits at (4, 3) rather than the origin, so that the editor's position in screen
  // coordinates differs from the local point (1, 1) it is made from.
  auto owned = Browser({"a", "b", "c", "d", "e"}, kAll, Rect(4, 3, 10, 5));
  BrowserWindow* w = static_cast<BrowserWindow*>(app->desktop->insert(std::move(owned)));
  w->ShowList(3);
  ListOf(*w).next_new = "new";
  tui::Event e = tui::Event::command(cmBrowseAdd);
  w->handleEvent(e);
  // The new item goes in before the focused one: with index 3 focused it takes the place of "d",
  // and the focus stays at 3, now on the new item.
  EXPECT_EQ(ListOf(*w).Texts(), (std::vector<std::string>{"a", "b", "c", "new", "d", "e"}));
  EXPECT_EQ(w->FocusedIndex(), 3);
  ASSERT_EQ(ListOf(*w).new_origins.size(), 1u);
  EXPECT_EQ(ListOf(*w).new_origins[0], w->makeGlobal(Point(1, 1)));
}

// next_new is not set here, so the hook yields no item and AddItem skips both the insertion and
// the ShowList that could move the focus.
TEST_F(ShellTest, AddYieldingNothingLeavesListAndFocus) {
  auto w = Browser({"a", "b", "c"}, kAll);
  w->ShowList(2);
  tui::Event e = tui::Event::command(cmBrowseAdd);
  w->handleEvent(e);
  EXPECT_EQ(ListOf(*w).Texts(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(w->FocusedIndex(), 2);
}

TEST_F(ShellTest, EditCallsTheHookForTheFocusedItem) {
  auto w = Browser({"a", "b", "c"}, kAll);
  w->ShowList(1);
  tui::Event e = tui::Event::command(cmBrowseEdit);
  w->handleEvent(e);
  EXPECT_EQ(ListOf(*w).edited, std::vector<std::string>{"b"});
}

// The window has no owner, so OK and Cancel skip the step that closes a desktop window, and the
// recorded choice can be read afterwards. On an empty list OK takes the same path as Cancel and
// records no choice.
TEST_F(ShellTest, OkRecordsTheFocusedItemCancelAndEmptyRecordNone) {
  auto w = Browser({"a", "b", "c"}, kAll);
  w->ShowList(2);
  tui::Event ok = tui::Event::command(tui::cmOK);
  w->handleEvent(ok);
  uint8_t rec[kBrowserDataSize];
  w->getData(rec);
  BrowserData d = GetBrowserData(rec);
  EXPECT_EQ(d.index, 2);
  EXPECT_EQ(w->chosen_item, w->list()->items().at(2));
  tui::Event cancel = tui::Event::command(tui::cmCancel);
  w->handleEvent(cancel);
  w->getData(rec);
  EXPECT_EQ(GetBrowserData(rec).index, -1);
  EXPECT_EQ(GetBrowserData(rec).item_ref, 0u);

  auto empty = Browser({}, kAll);
  tui::Event ok2 = tui::Event::command(tui::cmOK);
  empty->handleEvent(ok2);
  EXPECT_EQ(empty->chosen_index, -1);
  EXPECT_EQ(empty->chosen_item, nullptr);
}

TEST_F(ShellTest, SetDataFocusesAnIndexInsideTheList) {
  auto w = Browser({"a", "b", "c"}, kAll);
  uint8_t rec[kBrowserDataSize];
  // 2 is inside the list and moves the focus. 5 is past the end and -1 means none: both are kept
  // in chosen_index as given, but leave the focus where it was. ShowList(0) at the start of each
  // round undoes the move of the round before.
  for (int16_t index : {2, 5, -1}) {
    w->ShowList(0);
    PutBrowserData(rec, BrowserData{0, index});
    w->setData(rec);
    EXPECT_EQ(w->chosen_index, index);
    EXPECT_EQ(w->FocusedIndex(), index == 2 ? 2 : 0) << index;
  }
}

TEST_F(ShellTest, EnterInAModalBrowserEndsItWithTheItemChosen) {
  auto w = Browser({"a", "b", "c"}, kAll);
  screen.pushKey(kbDown);
  screen.pushKey(kbEnter);
  // Run modally, Enter becomes cmItemChosen and then cmOK, even though the window has an Edit
  // button. The test still owns the window, so the choice can be read once the dialog has ended.
  EXPECT_EQ(app->executeDialog(w.get()), tui::cmOK);
  EXPECT_EQ(w->chosen_index, 1);
}

TEST_F(ShellTest, DoubleClickChoosesToo) {
  auto w = Browser({"a", "b", "c"}, kAll, Rect(5, 2, 10, 5));
  BrowserWindow* raw = w.get();
  // The screen position of a line depends on the window's owner, which is set only when
  // executeDialog inserts it. The clicks are therefore worked out and queued from a callback that
  // runs inside the dialog's loop.
  screen.pushCall([this, raw] {  // once the window is on the desktop
    Point cell = raw->list_box->makeGlobal(Point(1, 2));
    screen.pushClick(cell.x, cell.y);
    screen.pushClick(cell.x, cell.y, true);
  });
  EXPECT_EQ(app->executeDialog(w.get()), tui::cmOK);
  EXPECT_EQ(w->chosen_index, 2);
}

TEST_F(ShellTest, ChooseMovesOnSendsTheFocusToTheEditButton) {
  auto owned = Browser({"a", "b"}, kAll | boChooseMovesOn);
  BrowserWindow* w = static_cast<BrowserWindow*>(app->desktop->insert(std::move(owned)));
  w->select();
  screen.pushKey(kbEnter);
  pump();
  // With boChooseMovesOn choosing a line moves the focus two views on, here from the list past Add
  // to Edit, and no edit is started.
  EXPECT_EQ(w->current, ButtonOf(*w, " ~E~dit "));
}

TEST_F(ShellTest, OkOnTheDesktopClosesTheWindow) {
  app->desktop->insert(Browser({"a"}, kAll));
  screen.pushKey(kbAltK);
  pump();
  bool found = false;
  // The window is gone once it has closed, so the test keeps no pointer to it and searches the
  // desktop by type instead.
  for (tui::View* v : app->desktop->subviews()) found |= dynamic_cast<BrowserWindow*>(v) != nullptr;
  EXPECT_FALSE(found);
}

TEST_F(ShellTest, ReloadReadsAndForgetsTheChoice) {
  auto w = Browser({"a", "b", "c"}, kAll);
  w->ShowList(2);
  // Set by hand to give Reload a choice to forget. Expecting exactly one load also shows that
  // construction and ShowList do not load the items themselves.
  w->chosen_index = 2;
  w->Reload();
  EXPECT_EQ(ListOf(*w).loads, 1);
  EXPECT_EQ(w->chosen_index, -1);
  EXPECT_EQ(w->FocusedIndex(), 0);
}

// A hook cannot reload the window itself; it leaves a request in the list. The window takes that
// request after the hook returns and then reloads, so the count of loads goes to 1.
TEST_F(ShellTest, AListThatAsksForItIsReadAgainAfterTheHook) {
  struct Refusing : TextRecordList {
    using TextRecordList::TextRecordList;
    void EditItem(Point, tui::Object*) override { RequestReload(); }
  };
  auto w = std::make_unique<BrowserWindow>(Rect(0, 0, 10, 5), "T", kAll,
                                           std::make_unique<Refusing>(std::vector<std::string>{"a"}), "");
  tui::Event e = tui::Event::command(cmBrowseEdit);
  w->handleEvent(e);
  EXPECT_EQ(ListOf(*w).loads, 1);
}

// The list box rewrites the event in place and does not clear it, so the caller sees a command in
// the same object. Both the key and the broadcast must end as the same command.
TEST_F(ShellTest, ListBoxTurnsEnterAndSelectionIntoItemChosen) {
  BrowserList box(Rect(0, 0, 10, 5), nullptr);
  tui::Event key = tui::Event::key(kbEnter);
  box.handleEvent(key);
  EXPECT_EQ(key.what, tui::evCommand);
  EXPECT_EQ(key.message.command, cmItemChosen);
  tui::Event b = tui::Event::broadcast(tui::cmListItemSelected, &box);
  box.handleEvent(b);
  EXPECT_EQ(b.what, tui::evCommand);
  EXPECT_EQ(b.message.command, cmItemChosen);
}

// Writes the view through its tui::View base, as an object whose kind can be read back. The check
// is an EXPECT because an ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> StoredForm(const tui::View& v) {
  tui::MemoryStream m;
  tui::ObjStream s(m);
  s.writeObject<tui::View>(&v);
  EXPECT_TRUE(s.ok());
  return m.bytes();
}

TEST_F(ShellTest, StoredFormRoundTripsWithoutTheListAndIsReproducible) {
  auto w = Browser({"alpha", "beta", "gamma"}, kConfirm | boHeading | boChooseMovesOn, Rect(2, 1, 40, 15),
                   "~H~eading");
  w->ShowList(1);
  tui::Event ok = tui::Event::command(tui::cmOK);
  w->handleEvent(ok);  // records an item: its reference must not reach the bytes
  std::vector<uint8_t> bytes = StoredForm(*w);
  // The index stays recorded while the item pointer is dropped. The bytes must not change, because
  // the item reference is written as zeros whatever the pointer holds.
  w->chosen_item = nullptr;
  EXPECT_EQ(StoredForm(*w), bytes);

  tui::MemoryStream m(bytes);
  tui::ObjStream s(m);
  auto back = s.readObjectAs<tui::View, BrowserWindow>();
  ASSERT_TRUE(s.ok()) << s.status() << " " << s.errorInfo();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->options, w->options);
  EXPECT_EQ(back->chosen_index, 1);
  EXPECT_EQ(back->chosen_item, nullptr);
  EXPECT_EQ(back->list_width, w->list_width);
  EXPECT_EQ(back->search_column, 1);
  EXPECT_EQ(back->search_row, 1);
  // The list is not part of the stored form, so both the window and its list box come back without
  // one until SetList is called at the end.
  EXPECT_EQ(back->list(), nullptr);
  ASSERT_NE(back->list_box, nullptr);
  EXPECT_EQ(back->list_box->list(), nullptr);
  EXPECT_EQ(back->size, w->size);
  // A loaded list box shows no list (its range and focus start afresh), so
  // the form of what was read back is what reading it again gives.
  std::vector<uint8_t> again = StoredForm(*back);
  EXPECT_EQ(again.size(), bytes.size());
  tui::MemoryStream m2(again);
  tui::ObjStream s2(m2);
  auto twice = s2.readObjectAs<tui::View, BrowserWindow>();
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(StoredForm(*twice), again);
  back->SetList(std::make_unique<TextRecordList>(std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(back->list_box->range, 2);
}

TEST_F(ShellTest, StoredFormWithBadFieldsIsRefused) {
  auto w = Browser({"a"}, kAll);
  std::vector<uint8_t> bytes = StoredForm(*w);
  // The search row is the last i16 before the search text (one empty byte).
  size_t row_at = bytes.size() - 3;
  // The form ends with the row's low byte, its high byte and the zero length of the empty text, so
  // this sets the row to 7. LoadBrowserFields accepts only 0 or 1 and fails the stream, and the
  // read then yields no object.
  bytes[row_at] = 7;
  tui::MemoryStream m(bytes);
  tui::ObjStream s(m);
  EXPECT_EQ(s.readObject<tui::View>(), nullptr);
  EXPECT_FALSE(s.ok());
}

// --- the sorted variant ---

std::unique_ptr<SearchBrowserWindow> Searcher(std::vector<std::string> texts) {
  // boHeading matters here beyond the label: without it search_column is 0 and the window does not
  // draw the typed text.
  return std::make_unique<SearchBrowserWindow>(Rect(0, 0, 10, 5), "Search", kAll | boHeading,
                                               std::make_unique<TextSortedList>(std::move(texts)), "~F~ruit");
}

TEST_F(ShellTest, TypeAheadFocusesTheFirstItemNotBelowTheText) {
  auto owned = Searcher({"cherry", "apple", "blueberry", "banana"});
  auto* w = static_cast<SearchBrowserWindow*>(app->desktop->insert(std::move(owned)));
  w->select();
  screen.pushText("bl");
  pump();
  EXPECT_EQ(w->search_text, "bl");
  EXPECT_EQ(w->FocusedIndex(), 2);  // apple, banana, blueberry, cherry
  Point p = w->makeGlobal(Point(1, 1));
  // The text is padded with blanks to the list width when drawn, so the cell after "bl" must be
  // blank.
  EXPECT_EQ(screen.text(p.x, p.y, 3), "bl ");
  screen.pushKey(kbBack);
  pump();
  EXPECT_EQ(w->search_text, "b");
  // Backspace searches again from the shorter text: "b" lands on banana at index 1. Down then
  // moves to index 2, and since that key changed the focused line, the search text is emptied.
  EXPECT_EQ(w->FocusedIndex(), 1);
  screen.pushKey(kbDown);
  pump();
  EXPECT_EQ(w->search_text, "");
  EXPECT_EQ(w->FocusedIndex(), 2);
}

TEST_F(ShellTest, SpaceInTheSortedVariantPressesNoButton) {
  auto owned = Searcher({"a b", "a c"});
  auto* w = static_cast<SearchBrowserWindow*>(app->desktop->insert(std::move(owned)));
  w->select();
  screen.pushText("a");
  screen.pushKey(kbSpace);
  pump();
  // With the focus on the list a space counts as a search character, so it is added to the text
  // and does not choose the line.
  EXPECT_EQ(w->search_text, "a ");
  EXPECT_EQ(w->list()->count(), 2);
}

// --- letters in a record window ---

// Lines shown as the text before "|", found by the sort key after it (a
// name is shown by its name and ordered by its sort text).
class KeyedList : public TextRecordList {
 public:
  using TextRecordList::TextRecordList;
  std::string ItemText(const tui::Object* item, int width) const override {
    // Asks for the text at width 255 first, because cutting it to the shown width could remove the
    // bar that ends the name. The max keeps a negative width from turning into a huge size_t.
    std::string t = TextRecordList::ItemText(item, 255);
    return t.substr(0, t.find('|')).substr(0, static_cast<size_t>(std::max(width, 0)));
  }
  bool HasSortKey() const override { return true; }
  std::string SortKey(const tui::Object* item) const override {
    std::string t = TextRecordList::ItemText(item, 255);
    // Without a bar, find returns npos and npos + 1 wraps to 0, so the whole text serves as the
    // key.
    return t.substr(t.find('|') + 1);
  }
  std::unique_ptr<tui::Object> RemoveItem(tui::Object* item) override {
    // Counted before passing the call on, so that a test can tell the hook ran at all, whatever it
    // did with the item.
    ++removed;
    return TextRecordList::RemoveItem(item);
  }
  int removed = 0;
};

// Compares addresses only and does not look inside `w`, so it can also be asked about a window
// that has already closed.
bool OnDesktop(tui::Application& app, const BrowserWindow* w) {
  for (tui::View* v : app.desktop->subviews()) {
    if (v == w) return true;
  }
  return false;
}

struct LetterCase {
  bool keyed;   // the list has a sort key (type-ahead)
  int tabs;     // Tab presses first: 0 the list, then the buttons in turn
};

class LettersPressNoButton : public ShellTest, public ::testing::WithParamInterface<LetterCase> {};

// Every button's letter, in both cases, typed on the list or on a button:
// no hook runs, no box opens, the window stays.
TEST_P(LettersPressNoButton, InAnyFocus) {
  const LetterCase& c = GetParam();
  std::vector<std::string> rows = {"Lopez|LOPEZ", "Adams|ADAMS"};
  std::unique_ptr<TextRecordList> list = c.keyed ? std::make_unique<KeyedList>(rows)
                                                 : std::make_unique<TextRecordList>(rows);
  // The window takes the list over below; this pointer stays usable for as long as the window
  // lives.
  TextRecordList* hooks = list.get();
  // Gives Add something to insert, so that a letter wrongly pressing Add would show up in the item
  // count.
  hooks->next_new = "new";
  auto* w = static_cast<BrowserWindow*>(app->desktop->insert(
      std::make_unique<BrowserWindow>(Rect(0, 0, 40, 14), "Names", kAll | boConfirmDelete | boHeading,
                                      std::move(list), "~N~ame")));
  w->select();
  for (int i = 0; i < c.tabs; ++i) screen.pushKey(kbTab);
  bool box_seen = false;
  for (char ch : std::string("oOkKcCaAeEdDlo")) {
    screen.pushText(std::string(1, ch));
    // Queued after each letter, so a box opened by any one of them is noticed before the next
    // letter could close it.
    screen.pushCall([&] { box_seen |= tui::Group::theTopView != nullptr; });
  }
  pump();
  EXPECT_FALSE(box_seen);
  // Has to stop the test when it fails: the list belongs to the window, and the checks below would
  // read it after it was destroyed.
  ASSERT_TRUE(OnDesktop(*app, w));
  EXPECT_EQ(hooks->count(), 2);
  EXPECT_TRUE(hooks->new_origins.empty());
  EXPECT_TRUE(hooks->edited.empty());
  if (c.keyed) { EXPECT_EQ(static_cast<KeyedList*>(hooks)->removed, 0); }
}

// Tab goes through the buttons in the order they were added: 1 is Add, 2 Edit, 3 Delete, 4 OK and
// 5 Cancel. Together with the list itself the rows cover each of them.
INSTANTIATE_TEST_SUITE_P(Cases, LettersPressNoButton,
                         ::testing::Values(LetterCase{true, 0}, LetterCase{false, 0}, LetterCase{true, 1},
                                           LetterCase{true, 3}, LetterCase{false, 2}, LetterCase{false, 4},
                                           LetterCase{false, 5}));

TEST_F(ShellTest, ButtonsTakeAltLettersAndSpaceWhenFocused) {
  auto owned = Browser({"a"}, kAll);
  // Taken before the window is moved into the desktop; that moves only the owning pointer, so the
  // reference stays good until Alt+K closes the window at the end, after its last use.
  auto& list = ListOf(*owned);
  list.next_new = "b";
  auto* w = static_cast<BrowserWindow*>(app->desktop->insert(std::move(owned)));
  w->select();
  screen.pushKey(kbAltA);
  pump();
  EXPECT_EQ(list.count(), 2);
  screen.pushKey(kbTab);  // Add
  screen.pushKey(kbTab);  // Edit
  screen.pushKey(kbSpace);
  pump();
  EXPECT_EQ(list.edited.size(), 1u);
  screen.pushKey(kbAltK);
  pump();
  EXPECT_FALSE(OnDesktop(*app, w));
}

// The names window's type-ahead: the sort key, not the shown text; the
// text shows in the window; Backspace; a move empties it.
TEST_F(ShellTest, TypeAheadSearchesTheSortKeyOfAPlainRecordList) {
  // The rows stand in the order of their keys, which differs from the order of the shown names. A
  // search on the shown text would find no line for "lor".
  std::vector<std::string> rows = {"Zoe Adams|ADAMS", "Bob Baker|BAKER", "Ann Lopez|LOPEZ",
                                   "Al Lord|LORD"};
  auto* w = static_cast<BrowserWindow*>(app->desktop->insert(std::make_unique<BrowserWindow>(
      Rect(0, 0, 40, 14), "Names", kAll | boHeading, std::make_unique<KeyedList>(rows), "~N~ame")));
  w->select();
  ASSERT_TRUE(w->TypesAhead());
  EXPECT_FALSE(w->list_box->jumpByLetter);
  screen.pushText("lor");
  pump();
  EXPECT_EQ(w->search_text, "lor");
  // LOPEZ sorts below "lor" and LORD does not, so index 3 is focused. The typed text keeps its
  // small letters, while the match with the capital keys takes no account of case.
  EXPECT_EQ(w->FocusedIndex(), 3);
  Point p = w->makeGlobal(Point(1, 1));
  EXPECT_EQ(screen.text(p.x, p.y, 4), "lor ");
  EXPECT_EQ(screen.attr(p.x, p.y), w->mapColor(kSearchTextColor));
  screen.pushKey(kbBack);
  pump();
  EXPECT_EQ(w->search_text, "lo");
  EXPECT_EQ(w->FocusedIndex(), 2);  // LOPEZ is the first key not below LO
  screen.pushText("zz");
  pump();
  EXPECT_EQ(w->FocusedIndex(), 3);  // past every key: the greatest
  screen.pushKey(kbUp);
  pump();
  EXPECT_EQ(w->search_text, "");
  EXPECT_EQ(w->FocusedIndex(), 2);
  EXPECT_EQ(screen.text(p.x, p.y, 4), "    ");
}

TEST_F(ShellTest, SortedVariantAddsInKeyOrder) {
  auto owned = Searcher({"a", "c"});
  auto* w = static_cast<SearchBrowserWindow*>(app->desktop->insert(std::move(owned)));
  static_cast<TextSortedList*>(w->list())->next_new = "b";
  tui::Event e = tui::Event::command(cmBrowseAdd);
  w->handleEvent(e);
  // The focus is at 0 when Add runs, where the plain window would insert the item. The sorted one
  // puts "b" between "a" and "c" and focuses index 1.
  EXPECT_EQ(w->list()->itemText(1, 10), "b");
  EXPECT_EQ(w->FocusedIndex(), 1);
}

}  // namespace
}  // namespace calvora::shell

namespace calvora::shell {
namespace {

TEST_F(ShellTest, ListBoxAsksForTheWidthItShows) {
  struct Columns : TextRecordList {
    std::string ItemText(const tui::Object*, int width) const override {
      // Fills the width it is asked for with dots and "end", so the length of the result tells
      // which width the list box passed on.
      return std::string(static_cast<size_t>(std::max(width - 3, 0)), '.') + "end";
    }
  };
  auto list = std::make_unique<Columns>();
  list->insert(std::make_unique<tui::TextItem>("x"));
  BrowserWindow w(Rect(0, 0, 40, 12), "W", kAll, std::move(list), "");
  int shown = w.list_box->size.x - 1;
  // Asks for 255 characters, yet the list box must pass on only its own width less one cell for
  // the left margin; otherwise the "end" column would lie out of view.
  EXPECT_EQ(w.list_box->getText(0, 255), std::string(static_cast<size_t>(shown - 3), '.') + "end");
}

}  // namespace
}  // namespace calvora::shell

namespace calvora::shell {
namespace {

TEST_F(ShellTest, EnterOnTheDesktopEditsTheLineInsteadOfClosing) {
  auto owned = Browser({"a", "b"}, kAll);
  auto* w = static_cast<BrowserWindow*>(app->desktop->insert(std::move(owned)));
  w->select();
  w->ShowList(1);
  screen.pushKey(kbEnter);
  pump();
  // On the desktop, with an Edit button, choosing a line calls the edit hook instead of sending
  // cmOK, which would close the window.
  EXPECT_EQ(ListOf(*w).edited, std::vector<std::string>{"b"});
  EXPECT_EQ(app->desktop->indexOf(w) >= 0, true);
}

}  // namespace
}  // namespace calvora::shell

namespace calvora::shell {
namespace {

TEST_F(ShellTest, WindowResizesButNotBelowItsSetUpSize) {
  auto w = Browser({"abcdefghijkl"}, kAll | boHeading, Rect(0, 0, 60, 20));
  EXPECT_TRUE(w->flags & tui::wfGrow);
  Point mn, mx;
  w->sizeLimits(mn, mx);
  // The least size comes from the list width of 12, plus 18 for the buttons, and from the
  // heading's 11 lines. It does not depend on the 60 x 20 the window has at the moment.
  EXPECT_EQ(mn, Point(12 + 18, 11));
}

}  // namespace
}  // namespace calvora::shell
